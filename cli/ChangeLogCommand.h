#pragma once

// "qarn-update changelog": reads the product's change log from the change-log server and
// prints it, as UTF-8 without control characters (see ForTerminal), to standard output.
// Returns the exit status: 0 when it was printed (nothing is printed when the server has no
// row 1 or no host is configured), 2 when it could not be read, with "Erro de Conexão" or the
// server's message on standard error, cleaned the same way.
int RunChangeLogCommand();
