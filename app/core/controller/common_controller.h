#pragma once

#include "app/core/controller/exchange_rate_table.h"
#include "app/core/data_manager/charge_icon_catalogue.h"
#include "app/core/network_api/common/common_api.h"
#include "app/core/network_api/common/common_response_icon_list.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/failure.h"
#include "common/utils/media/image_util.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/money/money.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The result of one upload: the file's address on the server and its thumbnail's. An empty result
// (neither) stands for a file that did not upload.
struct UploadResultItem {
    std::optional<QString> url;
    std::optional<QString> thumbUrl;

    bool isEmpty() const { return !url && !thumbUrl; }
    bool operator==(const UploadResultItem&) const = default;
};

// Why a common call gave nothing.
enum class CommonError {
    requestFailed,  // the server said no (or was not reached); the call is in the failure
    notPicked,      // a local file the user did not pick in this run: never read, nothing sent
    unsupported,    // a file that is neither a picture nor a video
    noImage,        // nothing to make an image address of, or no valid address came of it
};
QB_ENUM_NAMES(CommonError, requestFailed, notPicked, unsupported, noImage)

template <typename T = Done>
using CommonResult = Expected<T, Failure<CommonError>>;

// Why a file did not upload: the reason, the failed call, and the file (its kind and name make the
// words the user is told).
class UploadFailure : public Failure<CommonError> {
public:
    UploadFailure(CommonError reason, const SelectedFile& file) : Failure(reason), _file(file) {}
    UploadFailure(const ApiResponseBase& call, const SelectedFile& file)
        : Failure(CommonError::requestFailed, call), _file(file) {}

    const SelectedFile& file() const { return _file; }
    // "图片<name>上传失败[<message>]" (or the video form) for a file the server refused; empty for a
    // file that was never sent.
    QString text() const;

private:
    SelectedFile _file;
};

using UploadResult = Expected<UploadResultItem, UploadFailure>;

// Several files uploaded: one result per file, in order, up to the last file that reached the
// server (a file that failed before it leaves an empty one at its place), and the failures of those
// files.
struct MultiUploadResult {
    QList<UploadResultItem> items;
    QList<UploadFailure> failures;
};

// What the whole application shares of the server's ledger-independent calls: the icon catalogue
// and the exchange-rate table (kept in the common box, so they outlive the run), the weather of new
// charges, uploads of picked files, and the font-scale and language dialogs of the settings.
//
// Made once at start-up; registers itself as the application's image-address hook. Start-up also
// registers it as the icon catalogue the rooms resolve category icons with.
class CommonController : public ChargeIconCatalogue {
public:
    static inline const QString kIconListKey = QStringLiteral("_iconlist");
    static inline const QString kExchangeRatesKey = QStringLiteral("_exchangeRates");
    // Below this many stored rates a start waits for the download.
    static constexpr int kMinStoredRates = 6;
    // The currency the rates are worth in.
    static inline const QString kBaseCurrency = QStringLiteral("CNY");
    // Decimals a rate quotient keeps.
    static constexpr int kRateQuotientPlaces = 10;

    // Applies a language setting ("auto", "zh", "en"): the start-up's language switch.
    using LocaleApplier = std::function<void(const QString& config)>;

    // The server calls go through `api` (the real one when none is given).
    explicit CommonController(LocaleApplier applyLocale = {}, std::shared_ptr<CommonApi> api = nullptr);
    ~CommonController() override;
    CommonController(const CommonController&) = delete;
    CommonController& operator=(const CommonController&) = delete;

    // The image-address hook of the common kit, answered by this controller (nothing once it is
    // gone); start-up installs it.
    std::shared_ptr<MakeImageUriHook> imageUriHook();

    // Icons, then rates: awaited when nothing (or too little) is stored or when forced, otherwise
    // refreshed in the background (a failure there is logged). Answers the first awaited load that
    // failed; the other is loaded all the same.
    QCoro::Task<CommonResult<>> autoLoadRemote(bool forced);

    // The stored catalogue (none before one was stored), fetched first once per run (again when
    // forced). A failed fetch answers `requestFailed` with the call; what an earlier run stored stays
    // (iconList()).
    QCoro::Task<CommonResult<std::optional<CommonResponseIconList>>> loadRemoteIcons(bool forced);
    std::optional<CommonResponseIconList> iconList() const;
    // The address of the icon with that id in the stored catalogue.
    std::optional<QString> findById(std::optional<qint64> iconId) const override;
    int iconsCacheCount() const;

    // The stored table, fetched first once per run (again when forced). A failed fetch answers
    // `requestFailed` with the call; what an earlier run stored stays (exchangeRates()).
    QCoro::Task<CommonResult<std::optional<ExchangeRateTable>>> loadExchangeRates(bool forced);
    std::optional<ExchangeRateTable> exchangeRates() const;
    void setExchangeRates(const ExchangeRateTable& table);
    // The number of usable rates stored.
    int exchangeRatessCacheCount() const;
    static std::optional<ExchangeRateTable> parseToExchangeRates(const nlohmann::ordered_json& value);
    // What `multiple` units of `from` are worth in `to`: rate(from) / rate(to) x multiple, or
    // rate(from) x multiple when `to` is the yuan without a rate of its own. None when `from` or
    // another `to` has no usable rate: never 0, infinity or NaN.
    std::optional<Decimal> getExchangeRate(const QString& from, const QString& to, Decimal multiple = 100) const;

    // The weather at a position. A position key ("%.2f,%.2f") fetched successfully within the last
    // whole second is answered without a request; no position gives none. A failed request answers
    // `requestFailed` with the call: never the weather of another position.
    QCoro::Task<CommonResult<std::optional<CommonResponseWeather>>> getWeather(std::optional<double> latitude,
                                                                               std::optional<double> longitude);
    static QString weatherKey(double latitude, double longitude);
    // The last weather fetched (null at start, and when the server had none).
    Rx<std::optional<CommonResponseWeather>>& lastWeather() { return _lastWeather; }

    // Uploads. Only files the user picked in this run (or bytes and files of the application's
    // own) are read and sent; a local path that came from elsewhere answers `notPicked` without a
    // request. A refused upload answers `requestFailed` with the call and the file.
    QCoro::Task<UploadResult> imageUpload(SelectedFile file, bool showLoading = false);
    QCoro::Task<UploadResult> videoUpload(SelectedFile file, bool showLoading = false);
    // A file already on the server gives its address; pictures and videos are uploaded; anything
    // else answers `unsupported`.
    QCoro::Task<UploadResult> upload(SelectedFile file, bool showLoading = false);
    // One result per file, in order, one after another; a file that
    // failed leaves an empty result at its place (the list ends after the last successful file)
    // and its failure in the list of failures.
    QCoro::Task<MultiUploadResult> multiUpload(QList<SelectedFile> files);
    // The address of an image reference: a web address as it is (any address when !mustRemote),
    // otherwise the server address of the uploaded picture. `noImage` when there is no reference or
    // no valid address came of it; an upload's failure is its own (and logged: the social share
    // asking for a thumbnail through the application's hook goes on without one).
    QCoro::Task<CommonResult<QUrl>> makeImageUri(QVariant value, bool mustRemote = false);

    // Whether `file` may be read and sent: bytes in memory, a picker's handle, or a local file
    // the user picked in this run (or the application wrote).
    static bool mayUpload(const SelectedFile& file);

    // Applies the language the user chose in the language choice (one of `languageKeys()`); the
    // language in use, or an unknown key, changes nothing.
    void showLauguageDialog(const QString& key);
    // The keys of the language choice, in order: "auto", then the supported languages.
    static QStringList languageKeys();

private:
    CommonApi& api() { return *_api; }

    std::shared_ptr<CommonApi> _api;

    bool _ratesLoaded = false;
    std::optional<QString> _lastWeatherKey;
    QDateTime _lastWeatherTime;
    bool _iconsLoaded = false;
    Rx<std::optional<CommonResponseWeather>> _lastWeather;
    LocaleApplier _applyLocale;
    Lifetime _life;
};
