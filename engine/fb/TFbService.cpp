#include "TFbService.h"

#include <vector>

#include "DatabaseName.h"
#include "FbApi.h"

namespace fb {

using namespace Firebird;

namespace {

constexpr const char* kServiceManager = "service_mgr";
// The largest answer a query asks for: the service manager takes the length as 16 bits, and a
// length it cannot hold is answered with nothing but "truncated".
constexpr unsigned kAnswerLength = 32000;

std::string Trimmed(const std::string& AText) {
  size_t begin = 0, end = AText.size();
  while (begin < end && static_cast<unsigned char>(AText[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(AText[end - 1]) <= 0x20) --end;
  return AText.substr(begin, end - begin);
}

unsigned ReadLength(const unsigned char* AAt) {
  return static_cast<unsigned>(AAt[0]) | (static_cast<unsigned>(AAt[1]) << 8);
}

// Starts an action whose parameters AFill adds to the builder after the action's tag.
template <class F>
void StartAction(IService* AService, unsigned char AAction, F&& AFill) {
  FbCall([&] {
    TFbStatus status;
    TFbDisposable<IXpbBuilder> spb(Util()->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0));
    spb->insertTag(&status, AAction);
    AFill(&status, spb.Get());
    AService->start(&status, spb->getBufferLength(&status), spb->getBuffer(&status));
  });
}

}  // namespace

TServiceAddress ServiceAddressOf(const std::string& ADatabaseName) {
  const std::string name = Trimmed(ADatabaseName);
  if (!IsServerDatabaseName(name)) return {kServiceManager, name, false};
  if (name.rfind("\\\\", 0) == 0) {  // \\host\path
    size_t slash = name.find('\\', 2);
    if (slash == std::string::npos) return {name + "\\" + kServiceManager, "", true};
    return {name.substr(0, slash + 1) + kServiceManager, name.substr(slash + 1), true};
  }
  if (size_t scheme = name.find("://"); scheme != std::string::npos) {  // inet://host[:port]/path
    size_t slash = name.find('/', scheme + 3);
    if (slash == std::string::npos) return {name + "/" + kServiceManager, "", true};
    return {name.substr(0, slash + 1) + kServiceManager, name.substr(slash + 1), true};
  }
  // host:path, host/port:path; the path may hold a drive letter's colon.
  size_t colon = name.find(':');
  return {name.substr(0, colon + 1) + kServiceManager, name.substr(colon + 1), true};
}

TFbService::TFbService(const std::string& AServiceName, const std::string& AUser,
                       const std::string& APassword) {
  FService = FbCall([&] {
    TFbStatus status;
    TFbDisposable<IXpbBuilder> spb(Util()->getXpbBuilder(&status, IXpbBuilder::SPB_ATTACH, nullptr, 0));
    // File names are UTF-8 text, as the connections' are (TFbConnection).
    spb->insertTag(&status, isc_spb_utf8_filename);
    if (!AUser.empty()) spb->insertString(&status, isc_spb_user_name, AUser.c_str());
    if (!APassword.empty()) spb->insertString(&status, isc_spb_password, APassword.c_str());
    return Provider()->attachServiceManager(&status, AServiceName.c_str(),
                                            spb->getBufferLength(&status), spb->getBuffer(&status));
  });
}

TFbService::~TFbService() {
  if (!FService) return;
  try {
    FbCall([&] {
      TFbStatus status;
      FService->detach(&status);  // releases the interface when it succeeds
    });
    FService = nullptr;
  } catch (const EFirebirdError&) {
    // A destructor cannot report; the interface is released below all the same.
  }
  if (FService) FService->release();
}

void TFbService::StartBackup(const std::string& ADatabase, const std::string& AFile) {
  StartAction(FService, isc_action_svc_backup, [&](ThrowStatusWrapper* AStatus, IXpbBuilder* ASpb) {
    ASpb->insertString(AStatus, isc_spb_dbname, ADatabase.c_str());
    ASpb->insertString(AStatus, isc_spb_bkp_file, AFile.c_str());
  });
}

void TFbService::StartRestore(const std::string& AFile, const std::string& ADatabase,
                              bool AReplace) {
  StartAction(FService, isc_action_svc_restore, [&](ThrowStatusWrapper* AStatus, IXpbBuilder* ASpb) {
    ASpb->insertString(AStatus, isc_spb_bkp_file, AFile.c_str());
    ASpb->insertString(AStatus, isc_spb_dbname, ADatabase.c_str());
    ASpb->insertInt(AStatus, isc_spb_options, AReplace ? isc_spb_res_replace : isc_spb_res_create);
  });
}

void TFbService::StartPhysicalBackup(const std::string& ADatabase, const std::string& AFile) {
  StartAction(FService, isc_action_svc_nbak, [&](ThrowStatusWrapper* AStatus, IXpbBuilder* ASpb) {
    ASpb->insertString(AStatus, isc_spb_dbname, ADatabase.c_str());
    ASpb->insertString(AStatus, isc_spb_nbk_file, AFile.c_str());
    ASpb->insertInt(AStatus, isc_spb_nbk_level, 0);
  });
}

void TFbService::StartPhysicalRestore(const std::string& AFile, const std::string& ADatabase) {
  StartAction(FService, isc_action_svc_nrest, [&](ThrowStatusWrapper* AStatus, IXpbBuilder* ASpb) {
    ASpb->insertString(AStatus, isc_spb_dbname, ADatabase.c_str());
    ASpb->insertString(AStatus, isc_spb_nbk_file, AFile.c_str());
  });
}

void TFbService::Wait(const std::function<void(const std::string&)>& AOnLine,
                      const std::function<void()>& AOnWaiting) {
  // Whatever the action has written, waiting at most a second for it.
  const unsigned char send[] = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0};
  const unsigned char items[] = {isc_info_svc_to_eof};
  std::vector<unsigned char> answer(kAnswerLength);
  std::string pending;  // a line begun in one block and ended in a later one
  auto deliver = [&](const char* AText, size_t ALength) {
    pending.append(AText, ALength);
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      std::string line = pending.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (AOnLine) AOnLine(line);
    }
  };
  for (bool ended = false; !ended;) {
    FbCall([&] {
      TFbStatus status;
      FService->query(&status, sizeof send, send, sizeof items, items, kAnswerLength, answer.data());
    });
    // The answer: the output's tag, its length in two bytes and the text, then "truncated"
    // while more is waiting, or "timeout" when the second passed without any, and the end tag.
    // An empty text alone is the end of the output.
    const unsigned char* at = answer.data();
    const unsigned char* end = at + answer.size();
    ended = true;
    while (at < end && *at != isc_info_end) {
      const unsigned char tag = *at++;
      if (tag == isc_info_svc_to_eof && at + 2 <= end) {
        const unsigned length = ReadLength(at);
        at += 2;
        if (length > static_cast<unsigned>(end - at)) break;
        if (length > 0) ended = false;
        deliver(reinterpret_cast<const char*>(at), length);
        at += length;
      } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready) {
        ended = false;
      } else if (tag == isc_info_svc_timeout) {
        ended = false;
        if (AOnWaiting) AOnWaiting();
      } else {
        break;
      }
    }
  }
  if (!pending.empty() && AOnLine) AOnLine(pending);
}

}  // namespace fb
