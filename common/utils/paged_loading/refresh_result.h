#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/convert/value_text.h"
#include "common/utils/http/api_response.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <type_traits>

// The state of a load. The order is a priority: when results are combined the later value wins, so
// one block that loaded makes a page's refresh a success even when another block failed.
enum class RefreshResult { unknown, init, cache, loading, failed, empty, success, noMore };
QB_ENUM_NAMES(RefreshResult, unknown, init, cache, loading, failed, empty, success, noMore)

// What started a remote load; handed to the remote loader and written to the log.
enum class RefreshActor { f5 = 2, pullDown = 3, failedRetry = 10 };
QB_ENUM_NAMES(RefreshActor, f5, pullDown, failedRetry)

// How a change reaches the screen: `update` rebuilds the block's own view; the other three rebuild
// the whole page (now, after a zero delay, after the next frame). No method rebuilds nothing.
enum class UpdateMethod { update = 1, setState = 2, setStateAsync = 3, setStatePost = 4 };
QB_ENUM_NAMES(UpdateMethod, update, setState, setStateAsync, setStatePost)

// All blocks of a page load at the same time; the page hears once, from the last of them.
enum class PageLoadingSyncMode { async = 1 };
QB_ENUM_NAMES(PageLoadingSyncMode, async)

// How the pull-to-refresh indicator ends a refresh: without a message, or with its failure, success
// or no-more text.
enum class IndicatorResult { none, fail, success, noMore };
QB_ENUM_NAMES(IndicatorResult, none, fail, success, noMore)

class RefreshResultHelper {
public:
    // False while a load has not answered yet (init, loading); true for every other result.
    static bool isLoaded(RefreshResult result);
    // The result with the higher priority; of equal results `current` stays.
    static RefreshResult higher(RefreshResult current, RefreshResult candidate) {
        return candidate > current ? candidate : current;
    }
};

namespace refresh_result_detail {

// Whether a response's data is "nothing to show": an empty list or map (in any container or JSON
// form). Data of other kinds never counts as empty.
template <typename T>
bool isEmptyData(const T& data) {
    if constexpr (std::is_same_v<T, nlohmann::ordered_json> || std::is_same_v<T, nlohmann::json>) {
        return (data.is_array() || data.is_object()) && data.empty();
    } else if constexpr (requires { data.isEmpty(); } && !std::is_same_v<T, QString>) {
        return data.isEmpty();
    } else if constexpr (requires { data.empty(); } && !std::is_same_v<T, std::string>) {
        return data.empty();
    } else {
        return false;
    }
}

RefreshResult fromResponse(const ApiResponseBase& response, bool hasData, bool dataEmpty, bool footer);
RefreshResult logged(RefreshResult result, const QString& valueText);

template <typename T>
struct IsApiResponse : std::false_type {};
template <typename T>
struct IsApiResponse<ApiResponse<T>> : std::true_type {};

}  // namespace refresh_result_detail

// The load result a value stands for:
//  - no value (an empty optional): empty; a RefreshResult: itself;
//  - a server answer: failed when its status is false; empty without data, with a page count of 0,
//    or with an empty list or map as data; noMore (only with `footer`) when its page number has
//    reached the page count; success otherwise;
//  - anything else: success.
// Logs the result and the value at debug level.
template <typename V>
RefreshResult toRefreshResult(const V& value, bool footer = false) {
    using namespace refresh_result_detail;
    if constexpr (std::is_same_v<V, RefreshResult>) {
        return logged(value, valueText(value));
    } else if constexpr (std::is_same_v<V, std::nullopt_t>) {
        return logged(RefreshResult::empty, QStringLiteral("null"));
    } else if constexpr (requires { value.has_value(); *value; }) {
        if (!value.has_value()) {
            return logged(RefreshResult::empty, QStringLiteral("null"));
        }
        return toRefreshResult(*value, footer);
    } else if constexpr (IsApiResponse<V>::value) {
        const bool hasData = value.data().has_value();
        const bool dataEmpty = hasData && isEmptyData(*value.data());
        return fromResponse(value, hasData, dataEmpty, footer);
    } else {
        return logged(RefreshResult::success, valueText(value));
    }
}

// The indicator's ending for a result (a value that is not a RefreshResult is converted first, with
// the same `footer`): failed -> fail, success -> success, noMore -> noMore, anything else -> none.
IndicatorResult toIndicatorResult(RefreshResult result);
template <typename V>
IndicatorResult toIndicatorResult(const V& value, bool footer = false) {
    return toIndicatorResult(toRefreshResult(value, footer));
}
