#pragma once

#include "tests/server/server_context.h"

#include <string>
#include <variant>

namespace qbtest {

// Keeps uploaded files in the state and hands out their addresses under the server's own root.
class UploadStore {
public:
    // Bounds of what one server keeps.
    static constexpr std::size_t maxFiles = 10000;
    static constexpr std::size_t maxBytes = 256u * 1024u * 1024u;

    // Stores the part's bytes; the key, or empty when the store is full or the part is empty.
    static std::string keep(ServerContext& context, Call& call, const ReceivedPart& part);
    // The file part `field` of the call's form kept: its key, or the refusal to answer.
    static std::variant<std::string, Reply> keepField(ServerContext& context, Call& call, const char* field);
    static std::string addressOf(const Call& call, const std::string& key);
    // Serves "/files/<key>" unsigned.
    static void install(ServerContext& context);
};

}  // namespace qbtest
