/*
 * Stores uploaded form files in the server's state and serves them back over GET. keepField finds
 * the form part and hands it to keep, which files it in call.state.uploads under a generated key.
 * addressOf turns that key into a full address, and the route added by install looks the same key
 * up again.
 */
#include "tests/server/upload_store.h"

#include <cctype>

namespace qbtest {

namespace {

// A short extension taken from the client's file name, letters and digits only.
std::string extensionOf(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    // The size counted from the dot includes the dot, so at most five characters may follow it:
    // "a.JPEG" gives ".jpeg", while a longer ending gives no extension at all.
    if (dot == std::string::npos || fileName.size() - dot > 6) {
        return {};
    }
    std::string ext;
    for (char c : fileName.substr(dot + 1)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return {};
        }
        ext.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return ext.empty() ? ext : "." + ext;
}

}  // namespace

std::string UploadStore::keep(ServerContext& context, Call& call, const ReceivedPart& part) {
    std::size_t total = 0;
    for (const auto& [key, upload] : call.state.uploads) {
        total += upload.bytes.size();
    }
    // Both bounds cover the uploads of the whole server, not of one user. The test comes before
    // nextUploadId moves on, so a refused part uses up no number.
    if (part.content.empty() || call.state.uploads.size() >= maxFiles || total + part.content.size() > maxBytes) {
        return {};
    }
    UploadRecord upload;
    upload.key = "u" + std::to_string(call.state.nextUploadId++) + extensionOf(part.filename);
    upload.contentType = part.contentType.empty() ? "application/octet-stream" : part.contentType;
    upload.bytes = part.content;
    context.saveUpload(upload);
    call.state.uploads[upload.key] = upload;
    call.changed = true;
    return upload.key;
}

std::variant<std::string, Reply> UploadStore::keepField(ServerContext& context, Call& call, const char* field) {
    const ReceivedPart* file = call.params.file(field);
    if (file == nullptr) {
        return Refusal::badRequest("缺少文件");
    }
    std::string key = keep(context, call, *file);
    if (key.empty()) {
        return Refusal::badRequest("文件无法保存");
    }
    return key;
}

std::string UploadStore::addressOf(const Call& call, const std::string& key) {
    return call.root + "/files/" + key;
}

void UploadStore::install(ServerContext& context) {
    context.http().exemptFromSignature("/files/");
    context.http().routePrefix("GET", "/files/", [&context](const RecordedRequest& request) {
        // Drops the seven characters of "/files/", leaving the key that keep made.
        const std::string key = request.path.substr(7);
        return context.withState([&](ServerState& state) {
            auto found = state.uploads.find(key);
            if (found == state.uploads.end() || found->second.bytes.empty()) {
                return Reply::raw(404, "no such file");
            }
            return Reply::raw(200, found->second.bytes, found->second.contentType);
        });
    });
}

}  // namespace qbtest
