/*
 * Turns a server answer into a load result, and a load result into the ending of the
 * pull-to-refresh indicator. The header's templates settle what depends on the data type and pass
 * it on as plain flags, so the decision itself needs no template.
 */
#include "common/utils/paged_loading/refresh_result.h"

#include "common/utils/logger/log.h"

bool RefreshResultHelper::isLoaded(RefreshResult result) {
    return result != RefreshResult::loading && result != RefreshResult::init;
}

namespace refresh_result_detail {

RefreshResult logged(RefreshResult result, const QString& valueText) {
    Log::d(enumText(result) + QStringLiteral(" <- ") + valueText);
    return result;
}

RefreshResult fromResponse(const ApiResponseBase& response, bool hasData, bool dataEmpty, bool footer) {
    QString text = QStringLiteral("ApiResponse(status: ") + valueText(response.status());
    if (const auto& page = response.page()) {
        text += QStringLiteral(", page: %1/%2").arg(page->pageNum).arg(page->pages);
    }
    text += hasData ? (dataEmpty ? QStringLiteral(", data: empty)") : QStringLiteral(", data)"))
                    : QStringLiteral(", no data)");

    // Tested first, so that an answer with a false status and no data counts as failed, not as
    // empty.
    if (!response.status()) {
        return logged(RefreshResult::failed, text);
    }
    if (!hasData) {
        return logged(RefreshResult::empty, text);
    }
    if (const auto& page = response.page()) {
        // Must precede the footer test: page 1 of 0 would pass 1 >= 0 and give noMore instead of
        // empty.
        if (page->pages == 0) {
            return logged(RefreshResult::empty, text);
        }
        // Decided before dataEmpty is looked at: page 3 of 3 with an empty list gives noMore with
        // `footer`, but empty without it.
        if (footer && page->pageNum >= page->pages) {
            return logged(RefreshResult::noMore, text);
        }
    }
    return logged(dataEmpty ? RefreshResult::empty : RefreshResult::success, text);
}

}  // namespace refresh_result_detail

IndicatorResult toIndicatorResult(RefreshResult result) {
    switch (result) {
    case RefreshResult::failed:
        return IndicatorResult::fail;
    case RefreshResult::success:
        return IndicatorResult::success;
    case RefreshResult::noMore:
        return IndicatorResult::noMore;
    default:
        return IndicatorResult::none;
    }
}
