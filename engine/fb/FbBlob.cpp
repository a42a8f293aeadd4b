/*
 * Reads or writes a BLOB's whole content in segments of up to kSegmentSize bytes, and turns
 * client-library exceptions into EFirebirdError through FbCall.
 */
#include "FbBlob.h"

#include <algorithm>
#include <vector>

#include "FbApi.h"

namespace fb {

using namespace Firebird;

namespace {
// getSegment and putSegment take at most 65535 bytes per call.
constexpr unsigned kSegmentSize = 32768;
}  // namespace

std::string ReadBlob(IAttachment* attachment, ITransaction* transaction, const ISC_QUAD& id) {
  return FbCall([&] {
    TFbStatus status;
    // openBlob takes a non-const id pointer, so the caller's id is copied first.
    ISC_QUAD blobId = id;
    TFbRef<IBlob> blob(attachment->openBlob(&status, transaction, &blobId, 0, nullptr));
    std::string content;
    std::vector<char> buffer(kSegmentSize);
    for (;;) {
      unsigned got = 0;
      int result = blob->getSegment(&status, kSegmentSize, buffer.data(), &got);
      // Any other result, such as no more data, ends the loop; errors are thrown by the status
      // wrapper instead.
      if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT) break;
      content.append(buffer.data(), got);
    }
    blob->close(&status);
    // close already released the interface, so TFbRef must not release it again.
    blob.Detach();  // close released it
    return content;
  });
}

ISC_QUAD WriteBlob(IAttachment* attachment, ITransaction* transaction,
                   const std::string& content) {
  return FbCall([&] {
    TFbStatus status;
    // The id starts zeroed, and createBlob writes the new BLOB's id into it.
    ISC_QUAD id{};
    TFbRef<IBlob> blob(attachment->createBlob(&status, transaction, &id, 0, nullptr));
    // Content of 70000 bytes goes as segments of 32768, 32768 and 4464 bytes; empty content writes
    // no segment and gives an empty BLOB.
    for (size_t pos = 0; pos < content.size(); pos += kSegmentSize) {
      unsigned length = static_cast<unsigned>(std::min<size_t>(kSegmentSize, content.size() - pos));
      blob->putSegment(&status, length, content.data() + pos);
    }
    blob->close(&status);
    blob.Detach();  // close released it
    return id;
  });
}

}  // namespace fb
