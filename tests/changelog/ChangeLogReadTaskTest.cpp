/*
 * Checks that TChangeLogReadTask::Start returns at once and that the background read delivers
 * exactly one outcome through its callback. TOutcomeSlot stands in for the window. Its receiver
 * records the outcome under a mutex and wakes any waiter, while HasArrived, Wait and Calls read
 * the same state under the same lock. One test talks to a listener that never greets; the other
 * uses the change-log server fixture for both a good read and a failed one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "ChangeLogServerFixture.h"
#include "LoopbackSockets.h"
#include "TChangeLogReadTask.h"

using namespace testsupport;

namespace {

using TKind = TChangeLogOutcome::TKind;

// Takes the outcome from the reading thread, as the window's queued call would.
class TOutcomeSlot {
 public:
  TChangeLogReadDoneEvent Receiver() {
    // The lambda captures this, so the slot must outlive the task; each test declares the slot
    // before the task, so the task is destroyed first.
    return [this](const TChangeLogOutcome& AOutcome) {
      std::lock_guard<std::mutex> lock(FLock);
      ++FCalls;
      // A later call would overwrite the outcome, but FCalls still counts it, which is how the
      // tests see a second delivery.
      FOutcome = AOutcome;
      FArrived.notify_all();
    };
  }
  bool HasArrived() {
    std::lock_guard<std::mutex> lock(FLock);
    return FOutcome.has_value();
  }
  // Waits for the outcome; the bound only keeps a broken read from hanging the suite.
  TChangeLogOutcome Wait() {
    std::unique_lock<std::mutex> lock(FLock);
    // The predicate covers an outcome that arrived before Wait began, as well as spurious wakeups.
    if (!FArrived.wait_for(lock, std::chrono::seconds(60), [this] { return FOutcome.has_value(); }))
      throw std::runtime_error("the read never ended");
    return *FOutcome;
  }
  int Calls() {
    std::lock_guard<std::mutex> lock(FLock);
    return FCalls;
  }

 private:
  std::mutex FLock;
  std::condition_variable FArrived;
  std::optional<TChangeLogOutcome> FOutcome;
  int FCalls = 0;
};

TEST(ChangeLogReadTask, StartReturnsWhileTheServerIsSilentAndTheFailureFollows) {
  TSilentListener silent;
  TChangeLogSettings settings{"127.0.0.1", silent.Port(), "db", "user", "secret-pw"};
  TOutcomeSlot slot;
  auto read = TChangeLogReadTask::Start(settings, slot.Receiver());
  // Waiting for the connection first means that "not arrived" really shows the reader blocked on
  // the greeting.
  silent.AwaitClient();
  // Connected, the reader waits for the server's greeting, which does not come: Start has
  // returned all the same, and the window goes on.
  EXPECT_FALSE(slot.HasArrived());
  // Closing the listener ends the unanswered handshake, and that failure becomes the outcome.
  silent.Close();
  TChangeLogOutcome outcome = slot.Wait();
  EXPECT_EQ(outcome.Kind, TKind::ConnectionFailed);
  EXPECT_EQ(outcome.Message, "Erro de Conex\xC3\xA3o");
  EXPECT_EQ(outcome.Text, "");
  EXPECT_NE(outcome.Detail.find("handshake"), std::string::npos) << outcome.Detail;
  // The detail must never carry the password from the settings.
  EXPECT_EQ(outcome.Detail.find("secret-pw"), std::string::npos);
}

using ChangeLogReadTaskOnServer = TChangeLogServerTest;

TEST_F(ChangeLogReadTaskOnServer, DeliversTheTextOrTheServersMessageOnce) {
  InsertRow(1, "Vers\xC3\xA3o 2");
  TOutcomeSlot read;
  {
    // The inner block destroys the task before Calls is checked, so a delivery made while the task
    // shuts down is counted too.
    auto background = TChangeLogReadTask::Start(Settings(), read.Receiver());
    TChangeLogOutcome outcome = read.Wait();
    EXPECT_EQ(outcome.Kind, TKind::Read);
    EXPECT_EQ(outcome.Text, "Vers\xC3\xA3o 2");
    EXPECT_EQ(outcome.Message, "");
  }
  EXPECT_EQ(read.Calls(), 1);

  // Dropping the table makes the next read fail after it has connected, giving Failed with the
  // server's text rather than ConnectionFailed.
  Server().Execute(std::string("DROP TABLE ") + kDatabase + ".LOGALTERACOES");
  TOutcomeSlot failed;
  auto background = TChangeLogReadTask::Start(Settings(), failed.Receiver());
  TChangeLogOutcome outcome = failed.Wait();
  EXPECT_EQ(outcome.Kind, TKind::Failed);
  EXPECT_EQ(outcome.Message, std::string("Table '") + kDatabase + ".LOGALTERACOES' doesn't exist");
}

}  // namespace
