#pragma once

// Internal to the Firebird layer: BLOB contents read and written whole, in segments.

#include <firebird/Interface.h>

#include <string>

namespace fb {

std::string ReadBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                     const ISC_QUAD& id);
ISC_QUAD WriteBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                   const std::string& content);

}  // namespace fb
