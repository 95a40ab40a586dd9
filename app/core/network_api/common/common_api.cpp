/*
 * Issues the ledger-free calls: three reads through ApiCall and two uploads through XHttp's
 * multipart form. The reads turn the loading overlay off themselves, while the uploads hand the
 * caller's showLoading on as it came, absent included.
 */
#include "app/core/network_api/common/common_api.h"

using Json = nlohmann::ordered_json;

QCoro::Task<RawApiResponse> CommonApi::exchangeRates() const {
    // An absent query, not an empty object: ApiCall::get hands it on as a null pointer.
    return ApiCall::get<Json>(QStringLiteral("/exchangeRates"), std::nullopt, XHttpOptions{false});
}

QCoro::Task<ApiResponse<ImmutableList<CommonResponseIconKind>>> CommonApi::allIcons() const {
    return ApiCall::getList<CommonResponseIconKind>(QStringLiteral("/allIcons"), std::nullopt,
                                                    XHttpOptions{false});
}

QCoro::Task<ApiResponse<CommonResponseWeather>> CommonApi::getWeather(double latitude, double longitude) const {
    return ApiCall::get<CommonResponseWeather>(QStringLiteral("/weather"),
                                               Json{{"latitude", latitude}, {"longitude", longitude}},
                                               XHttpOptions{false});
}

QCoro::Task<ApiResponse<CommonResponseImageUpload>> CommonApi::imageUpload(SelectedFile file,
                                                                           std::optional<bool> showLoading) const {
    return XHttp::postMultiPartForm2<CommonResponseImageUpload>(
        QStringLiteral("/image/upload"), ApiCall::fileField(QStringLiteral("file"), file), imageUploadWidth,
        showLoading);
}

QCoro::Task<ApiResponse<CommonResponseVideoUpload>> CommonApi::videoUpload(SelectedFile file,
                                                                           std::optional<bool> showLoading) const {
    // The absent width stands where imageUpload passes 1200, so no shrinking is asked for. The
    // form field is named "file" in both uploads.
    return XHttp::postMultiPartForm2<CommonResponseVideoUpload>(
        QStringLiteral("/video/upload"), ApiCall::fileField(QStringLiteral("file"), file), std::nullopt, showLoading);
}
