#pragma once

// Internal to the Firebird layer: the client library's entry points, owners for its
// interfaces and the translation of its exceptions into EFirebirdError.

#include <firebird/Interface.h>

#include <map>
#include <string>
#include <utility>

#include "EFirebirdError.h"

namespace fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();
Firebird::IProvider* Provider();

// Owns a reference-counted interface and releases it once.
template <class T>
class TFbRef {
 public:
  TFbRef() = default;
  explicit TFbRef(T* p) : FPtr(p) {}
  TFbRef(const TFbRef&) = delete;
  TFbRef& operator=(const TFbRef&) = delete;
  TFbRef(TFbRef&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
  TFbRef& operator=(TFbRef&& other) noexcept {
    Reset(std::exchange(other.FPtr, nullptr));
    return *this;
  }
  ~TFbRef() { Reset(); }

  T* Get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  // Gives up ownership without releasing: for calls such as commit() or detach() that
  // release the interface themselves when they succeed.
  T* Detach() { return std::exchange(FPtr, nullptr); }
  void Reset(T* p = nullptr) {
    if (FPtr) FPtr->release();
    FPtr = p;
  }

 private:
  T* FPtr = nullptr;
};

// Owns a disposable object (status, parameter block builder) and disposes it once.
template <class T>
class TFbDisposable {
 public:
  explicit TFbDisposable(T* p) : FPtr(p) {}
  TFbDisposable(const TFbDisposable&) = delete;
  TFbDisposable& operator=(const TFbDisposable&) = delete;
  ~TFbDisposable() {
    if (FPtr) FPtr->dispose();
  }
  T* operator->() const { return FPtr; }
  T* Get() const { return FPtr; }

 private:
  T* FPtr;
};

// A status object for one call sequence; the wrapper throws FbException on error.
class TFbStatus {
 public:
  TFbStatus() : FWrapper(Master()->getStatus()) {}
  TFbStatus(const TFbStatus&) = delete;
  TFbStatus& operator=(const TFbStatus&) = delete;
  ~TFbStatus() { FWrapper.dispose(); }
  Firebird::ThrowStatusWrapper* operator&() { return &FWrapper; }

 private:
  Firebird::ThrowStatusWrapper FWrapper;
};

// Counts one statement executed, for TFbStatement::ExecutionCount.
void NoteExecution();

// The text and ISC code of a failed call, as the client library formats them.
EFirebirdError ToError(const Firebird::FbException& e);

// Runs a sequence of client-library calls and turns their exception into EFirebirdError.
template <class F>
auto FbCall(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const Firebird::FbException& e) {
    throw ToError(e);
  }
}

// Prepares a statement in dialect 3 with its metadata fetched in the same call.
Firebird::IStatement* PrepareStatement(Firebird::IAttachment* AAttachment,
                                       Firebird::ITransaction* ATransaction,
                                       const std::string& ASql);

// Output columns (by position) asked for in a character set of their own, with their byte
// length, instead of the connection's: their bytes then come as stored.
using TOutputCharSets = std::map<int, std::pair<unsigned, unsigned>>;

// The statement's output metadata as described, or with AOutputCharSets applied; the caller
// releases it.
Firebird::IMessageMetadata* OutputMetadata(Firebird::ThrowStatusWrapper* AStatus,
                                           Firebird::IStatement* AStatement,
                                           const TOutputCharSets& AOutputCharSets);

// Closes a cursor, which releases it; a close the server refuses releases it all the same
// and raises.
void CloseCursor(Firebird::IResultSet* ACursor);

}  // namespace fb
