#pragma once

#include "app/core/network_api/common/api_call.h"
#include "app/core/network_api/common/common_response_icon_list.h"
#include "app/core/network_api/common/common_response_image_upload.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "common/utils/data_model/immutable_list.h"
#include "common/utils/media/selected_file.h"

#include <qcoro/qcorotask.h>

#include <optional>

// The server's calls that belong to no ledger: exchange rates, the icon catalogue, the weather at a
// position, and picture and video uploads. Holds no state; never throws.
class CommonApi {
public:
    // The rate table as the server sends it (undecoded). No loading overlay.
    QCoro::Task<RawApiResponse> exchangeRates() const;
    // No loading overlay.
    QCoro::Task<ApiResponse<ImmutableList<CommonResponseIconKind>>> allIcons() const;
    // No loading overlay; the data may be empty.
    QCoro::Task<ApiResponse<CommonResponseWeather>> getWeather(double latitude, double longitude) const;
    // The picture shrunk to 1200 pixels wide at most.
    QCoro::Task<ApiResponse<CommonResponseImageUpload>> imageUpload(SelectedFile file,
                                                                    std::optional<bool> showLoading = std::nullopt) const;
    // The video as it is.
    QCoro::Task<ApiResponse<CommonResponseVideoUpload>> videoUpload(SelectedFile file,
                                                                    std::optional<bool> showLoading = std::nullopt) const;

    static constexpr int imageUploadWidth = 1200;
};
