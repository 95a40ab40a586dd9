/*
 * Registers the shared routes on the context: open lookups, two uploads that need a signed-in
 * caller, and GET routes that return SVG pictures. The lookups answer from ServerCatalogue with
 * the call's own time, root or coordinates. The uploads hand the "file" field to UploadStore and
 * reply with the address built from the key it gives back. The upload handlers hold the context by
 * reference, so it has to outlive the routes.
 */
#include "tests/server/common_endpoints.h"

#include "tests/server/server_catalogue.h"
#include "tests/server/static_map.h"
#include "tests/server/upload_store.h"

namespace qbtest {

namespace {

using Access = ServerContext::Access;

}  // namespace

void installCommonEndpoints(ServerContext& context) {
    context.api("GET", "/exchangeRates", Access::open,
                [](Call& call) { return Reply::ok(ServerCatalogue::exchangeRates(call.now)); });

    context.api("GET", "/allIcons", Access::open,
                [](Call& call) { return Reply::ok(ServerCatalogue::iconKinds(call.root)); });

    context.api("GET", "/weather", Access::open, [](Call& call) {
        const auto latitude = call.params.number("latitude");
        const auto longitude = call.params.number("longitude");
        // The two emptiness tests come first because the later ones dereference the values. The
        // limits themselves are accepted: latitude 90 with longitude -180 passes, while latitude
        // 90.5 is refused.
        if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180) {
            return Refusal::badRequest("坐标不正确");
        }
        return Reply::ok(ServerCatalogue::weather(*latitude, *longitude, call.now));
    });

    context.api("POST", "/image/upload", Access::signedIn, [&context](Call& call) {
        auto kept = UploadStore::keepField(context, call, "file");
        // The result holds either a ready refusal or the stored key. Returning the refusal here
        // keeps the std::get below from throwing std::bad_variant_access.
        if (auto* refused = std::get_if<Reply>(&kept)) {
            return *refused;
        }
        const std::string key = std::get<std::string>(kept);
        const std::string address = UploadStore::addressOf(call, key);
        // No reduced copies are made: every size is the picture itself.
        return Reply::ok(Json{{"imageKey", key},
                              {"imageUrl", address},
                              {"thumbKey960Url", address},
                              {"thumbKey480Url", address},
                              {"thumbKey240Url", address}});
    });

    context.api("POST", "/video/upload", Access::signedIn, [&context](Call& call) {
        auto kept = UploadStore::keepField(context, call, "file");
        if (auto* refused = std::get_if<Reply>(&kept)) {
            return *refused;
        }
        const std::string key = std::get<std::string>(kept);
        return Reply::ok(Json{{"key", key}, {"url", UploadStore::addressOf(call, key)}});
    });

    UploadStore::install(context);

    context.http().exemptFromSignature("/static/");
    context.http().routePrefix("GET", "/static/", [](const RecordedRequest& request) {
        const std::string picture = ServerCatalogue::staticPicture(request.path);
        // An empty result is the catalogue's sign that it has no picture for the path, so it
        // becomes a 404.
        return picture.empty() ? Reply::raw(404, "no such picture") : Reply::raw(200, picture, "image/svg+xml");
    });

    // The map service's static picture of a place (the charge detail's map).
    context.http().exemptFromSignature("/staticimage");
    context.http().route("GET", "/staticimage", [](const RecordedRequest& request) {
        // The query values are passed by position, so their order has to match what staticMapSvg
        // expects.
        const auto picture = staticMapSvg({request.queryValue("center"), request.queryValue("width"),
                                           request.queryValue("height"), request.queryValue("zoom"),
                                           request.queryValue("markers"), request.queryValue("markerStyles")});
        return picture ? Reply::raw(200, *picture, "image/svg+xml") : Reply::raw(400, "bad map query");
    });
}

}  // namespace qbtest
