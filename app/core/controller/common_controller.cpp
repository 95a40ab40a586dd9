/*
 * Fetches the icon catalogue, the exchange rates and the weather, uploads files, and passes a
 * language choice on. A catalogue or rate load stores a non-empty server answer in the common box
 * and then answers from that box, so the lookups that take no request read the same data. The two
 * loaded flags are set only after such an answer, so a failed or empty fetch is tried again by the
 * next call. Weather is kept in memory alone, with its position key and time. Several files, or an
 * image reference that needs a server address, go through upload(), which picks the image or video
 * call; both check mayUpload() before any request.
 */
#include "app/core/controller/common_controller.h"

#include "app/generated/l10n.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/locale/localization_const.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/media/image_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/money/money_range.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/storage_util.h"

#include <fmt/printf.h>

#include <cmath>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

std::shared_ptr<StorageBase> commonControllerBox() {
    return StorageUtil::commonBox();
}

// A free function with its arguments by value: the coroutine frame then owns the token and the
// text. A coroutine lambda would read its captures from the closure, which may be gone when it
// resumes.
QCoro::Task<std::optional<QUrl>> commonImageUriThroughHook(CommonController* controller, LifeToken life, QString text,
                                                           bool mustRemote) {
    // The token is asked before the pointer is used, since `controller` may dangle once the life
    // has ended.
    if (!life.alive()) {
        co_return std::nullopt;
    }
    const CommonResult<QUrl> address = co_await controller->makeImageUri(QVariant(text), mustRemote);
    // The hook has no place for a reason, so a failure of any kind becomes an empty answer.
    co_return address ? std::optional<QUrl>(*address) : std::nullopt;
}

}  // namespace

// A null `api` is replaced here, so api() can dereference the pointer without a check.
CommonController::CommonController(LocaleApplier applyLocale, std::shared_ptr<CommonApi> api)
    : _api(api ? std::move(api) : std::make_shared<CommonApi>()),
      _lastWeatherTime(QDate(2000, 1, 1), QTime(0, 0)),
      _applyLocale(std::move(applyLocale)) {}

CommonController::~CommonController() = default;

std::shared_ptr<MakeImageUriHook> CommonController::imageUriHook() {
    // The hook may outlive this controller; it then answers nothing.
    auto hook = std::make_shared<MakeImageUriHook>();
    hook->make = [this, life = _life.token()](QString text, bool mustRemote) {
        return commonImageUriThroughHook(this, life, std::move(text), mustRemote);
    };
    return hook;
}

// ---- start-up ----

QCoro::Task<CommonResult<>> CommonController::autoLoadRemote(bool forced) {
    const LifeToken life = _life.token();
    std::optional<Failure<CommonError>> failed;
    // With no icon stored there is nothing to show, so the load is awaited. With one or more, the
    // caller goes on with the stored ones while the refresh runs.
    if (iconsCacheCount() < 1 || forced) {
        const auto icons = co_await life.guard(loadRemoteIcons(forced));
        if (!icons) {
            failed = icons.error();
        }
    } else {
        startGuarded(loggedFailure(loadRemoteIcons(forced), QStringLiteral("refreshing the icons")),
                     QStringLiteral("CommonController.loadRemoteIcons"));
    }
    // A failure keeps what an earlier run stored.
    if (exchangeRatessCacheCount() < kMinStoredRates || forced) {
        const auto rates = co_await life.guard(loadExchangeRates(forced));
        // The first failure is the one answered: if the icons failed already, a failure of the
        // rates does not replace it.
        if (!rates && !failed) {
            failed = rates.error();
        }
    } else {
        startGuarded(loggedFailure(loadExchangeRates(forced), QStringLiteral("refreshing the exchange rates")),
                     QStringLiteral("CommonController.loadExchangeRates"));
    }
    if (failed) {
        co_return CommonResult<>::failure(*failed);
    }
    co_return Done{};
}

// ---- icons ----

QCoro::Task<CommonResult<std::optional<CommonResponseIconList>>> CommonController::loadRemoteIcons(bool forced) {
    Log::d(QStringLiteral("loadRemoteIcons(forced: %1)...").arg(forced ? QStringLiteral("true") : QStringLiteral("false")));
    // Without `forced`, a run that has stored a catalogue skips the request and goes straight to
    // the stored one.
    if (!_iconsLoaded || forced) {
        const LifeToken life = _life.token();
        // Quiet: the catalogue loads in the background.
        const auto response = co_await life.guard(api().allIcons());
        if (!response.status()) {
            co_return CommonResult<std::optional<CommonResponseIconList>>::failure(
                Failure<CommonError>(CommonError::requestFailed, response));
        }
        // An empty list is not an error, but it must not overwrite a stored catalogue. The flag
        // stays unset as well, so the next call asks again.
        if (response.data() && !response.data()->isEmpty()) {
            co_await commonControllerBox()->write(kIconListKey,
                                                  StorageValue(CommonResponseIconListExtension::create(response.data())));
            _iconsLoaded = true;
        }
    }
    // Answers what is stored, not the response: after an empty answer this is the earlier
    // catalogue, or none.
    co_return iconList();
}

std::optional<CommonResponseIconList> CommonController::iconList() const {
    const StorageValue stored = commonControllerBox()->read(kIconListKey);
    if (stored.isNull()) {
        return std::nullopt;
    }
    // The stored value may be the record object itself, a JSON string holding the serialized
    // catalogue, or the JSON structure. The object is tried first as it needs no parsing; the
    // other two go to the matching fromCache().
    if (const auto* record = stored.object<CommonResponseIconList>()) {
        return *record;
    }
    const Json& json = stored.json();
    if (json.is_string()) {
        return CommonResponseIconList::fromCache(QString::fromStdString(json.get<std::string>()));
    }
    return CommonResponseIconList::fromCache(json);
}

std::optional<QString> CommonController::findById(std::optional<qint64> iconId) const {
    const auto icons = iconList();
    if (!icons) {
        return std::nullopt;
    }
    return CommonResponseIconListExtension::findById(*icons, iconId);
}

// Reads the whole catalogue anew on each call. No catalogue and a catalogue without a list both
// count as 0, which makes autoLoadRemote() wait.
int CommonController::iconsCacheCount() const {
    const auto icons = iconList();
    return icons && icons->list() ? int(icons->list()->size()) : 0;
}

// ---- exchange rates ----

QCoro::Task<CommonResult<std::optional<ExchangeRateTable>>> CommonController::loadExchangeRates(bool forced) {
    using Answer = CommonResult<std::optional<ExchangeRateTable>>;
    if (!forced && _ratesLoaded) {
        // The flag alone is not enough: if the stored table no longer parses or is empty, the call
        // falls through to a new request.
        if (auto stored = exchangeRates(); stored && !stored->isEmpty()) {
            co_return Answer(std::move(stored));
        }
    }
    const LifeToken life = _life.token();
    const auto response = co_await life.guard(api().exchangeRates());
    if (!response.status()) {
        co_return Answer::failure(Failure<CommonError>(CommonError::requestFailed, response));
    }
    // An answer that does not parse, or holds no rates, leaves the stored table and the flag
    // untouched. The call still succeeds, with whatever exchangeRates() finds.
    if (const auto table = parseToExchangeRates(response.rawData()); table && !table->isEmpty()) {
        setExchangeRates(*table);
        _ratesLoaded = true;
    }
    // Reading back at once relies on setExchangeRates() having put the table in memory before it
    // returns.
    co_return Answer(exchangeRates());
}

std::optional<ExchangeRateTable> CommonController::exchangeRates() const {
    const StorageValue stored = commonControllerBox()->read(kExchangeRatesKey);
    if (stored.isNull()) {
        return std::nullopt;
    }
    // The stored form is read by the same parser as the server's answer, so toJson() must keep
    // writing what parse() accepts.
    return parseToExchangeRates(stored.json());
}

void CommonController::setExchangeRates(const ExchangeRateTable& table) {
    // The write completes in memory at once; the disk follows on its own.
    startGuarded(commonControllerBox()->write(kExchangeRatesKey, StorageValue(table.toJson())),
                 QStringLiteral("CommonController.setExchangeRates"));
}

int CommonController::exchangeRatessCacheCount() const {
    const auto table = exchangeRates();
    return table ? int(table->rates.size()) : 0;
}

std::optional<ExchangeRateTable> CommonController::parseToExchangeRates(const Json& value) {
    return ExchangeRateTable::parse(value);
}

std::optional<Decimal> CommonController::getExchangeRate(const QString& from, const QString& to,
                                                         Decimal multiple) const {
    const auto table = exchangeRates();
    if (!table) {
        return std::nullopt;
    }
    const auto a = table->rate(from);
    if (!a) {
        return std::nullopt;
    }
    // Rates far apart (a stray 1e-28 against 1e17) have no quotient within the range of amounts:
    // none, like an unknown rate, rather than an error out of the arithmetic.
    std::optional<Decimal> scaled;
    std::optional<Decimal> quotient;
    const auto b = table->rate(to);
    try {
        // Multiplying before dividing rounds only once, at the end. With rates 1 and 3 and a
        // multiple of 100 this gives 100 / 3 = 33.3333333333; dividing first would give
        // 0.3333333333 x 100 = 33.33333333.
        scaled = *a * multiple;
        if (b) {
            quotient = scaled->divided(*b, kRateQuotientPlaces);
        }
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
    if (b) {
        // With a source rate of 7.2, a target rate of 8 and a multiple of 100, the quotient is 720
        // / 8 = 90. One outside the range of amounts counts as no rate.
        if (!quotient || !inMoneyRange(*quotient)) {
            return std::nullopt;
        }
        return quotient->normalized();
    }
    // Departure: unknown for a target without a rate unless it is the yuan, not the source's rate alone: the
    // rates are worth in yuan, and converting as if the target were the yuan would give a wrong amount.
    if (to != kBaseCurrency) {
        return std::nullopt;
    }
    // The target is the yuan without a rate of its own, so the scaled source rate is the answer:
    // 7.2 x 100 = 720.
    return scaled->normalized();
}

// ---- weather ----

QString CommonController::weatherKey(double latitude, double longitude) {
    // Two decimals make nearby positions share a key: 31.2304, 121.4737 becomes "31.23,121.47".
    // QString::number ignores the user's locale, so the decimal separator is always a dot.
    return QString::number(latitude, 'f', 2) + u',' + QString::number(longitude, 'f', 2);
}

QCoro::Task<CommonResult<std::optional<CommonResponseWeather>>> CommonController::getWeather(
    std::optional<double> latitude, std::optional<double> longitude) {
    using Answer = CommonResult<std::optional<CommonResponseWeather>>;
    // A missing, infinite or NaN coordinate is a success without weather, not a failure, and sends
    // no request.
    if (!latitude || !longitude || !std::isfinite(*latitude) || !std::isfinite(*longitude)) {
        co_return Answer(std::nullopt);
    }
    const QString key = weatherKey(*latitude, *longitude);
    // Weather has to be present: a fetch that brought none is not reused, and the next call asks
    // again.
    if (_lastWeatherKey == key && _lastWeather.value()) {
        const qint64 ms = _lastWeatherTime.msecsTo(Clock::instance().now());
        // The division drops the fraction, so 1999 ms gives 1 and is still reused, while 2000 ms
        // gives 2 and is not. A negative age, after the clock was set back, also leads to a
        // request.
        if (ms >= 0 && ms / 1000 <= 1) {
            co_return Answer(_lastWeather.value());
        }
    }
    const LifeToken life = _life.token();
    const auto response = co_await life.guard(api().getWeather(*latitude, *longitude));
    if (!response.status()) {
        // Never another position's weather, nor an old one past its window.
        co_return Answer::failure(Failure<CommonError>(CommonError::requestFailed, response));
    }
    // Key, weather and time change together and only after a success, so a failed request leaves
    // the earlier entry matched to its own position. The time is that of the answer, not of the
    // request.
    _lastWeatherKey = key;
    _lastWeather.set(response.data());
    _lastWeatherTime = Clock::instance().now();
    co_return Answer(_lastWeather.value());
}

// ---- uploads ----

bool CommonController::mayUpload(const SelectedFile& file) {
    // Bytes in memory and a picker's handle need no path check. Any other file must be local and
    // its path must pass LocalFileAccess.
    if (file.bytes() || file.pickedFile()) {
        return true;
    }
    return SelectedFileExtension::isLocalFile(file) && LocalFileAccess::mayRead(file.fullPath());
}

// The screen that uploaded shows the failed call's own words first, then this text, which names the
// file.
QString UploadFailure::text() const {
    if (reason() != CommonError::requestFailed) {
        return QString();
    }
    const QString kind =
        SelectedFileExtension::isVideo(_file) ? S::current()->uploadKindVideo() : S::current()->uploadKindImage();
    const QString message = call() ? call()->message() : QString();
    // The translated format is filled printf-style with three strings in this order: kind, file
    // name, server message. A translation has to keep to these arguments. The message is empty
    // when the failure carries no call.
    return QString::fromStdString(fmt::sprintf(S::current()->uploadFailed().toStdString(), kind.toStdString(),
                                               _file.name().toStdString(), message.toStdString()));
}

QCoro::Task<UploadResult> CommonController::imageUpload(SelectedFile file, bool showLoading) {
    debugAssert(SelectedFileExtension::isImage(file), QStringLiteral("imageUpload:这不是一张图片， ") + file.toString());
    if (!mayUpload(file)) {
        // A path from a record or the server: an address, never a file of ours to read and send.
        Log::w(QStringLiteral("imageUpload: refused a file that was not picked in this run"));
        co_return UploadResult::failure(UploadFailure(CommonError::notPicked, file));
    }
    const LifeToken life = _life.token();
    const auto response = co_await life.guard(api().imageUpload(file, showLoading));
    // A success status is not enough: without an image address the upload counts as failed, with
    // the reason `requestFailed`.
    if (response.status() && response.data() && response.data()->imageUrl()) {
        const auto& data = *response.data();
        // The 480 thumbnail is preferred and the 240 one stands in for it; with neither, the item
        // has an address but no thumbnail.
        co_return UploadResultItem{data.imageUrl(), data.thumbKey480Url() ? data.thumbKey480Url() : data.thumbKey240Url()};
    }
    co_return UploadResult::failure(UploadFailure(response, file));
}

QCoro::Task<UploadResult> CommonController::videoUpload(SelectedFile file, bool showLoading) {
    debugAssert(SelectedFileExtension::isVideo(file), QStringLiteral("videoUpload:这不是一个视频， ") + file.toString());
    if (!mayUpload(file)) {
        Log::w(QStringLiteral("videoUpload: refused a file that was not picked in this run"));
        co_return UploadResult::failure(UploadFailure(CommonError::notPicked, file));
    }
    const LifeToken life = _life.token();
    const auto response = co_await life.guard(api().videoUpload(file, showLoading));
    // The same rule as for pictures, with the video's own address; here the 960 thumbnail has no
    // substitute.
    if (response.status() && response.data() && response.data()->url()) {
        const auto& data = *response.data();
        co_return UploadResultItem{data.url(), data.thumbKey960Url()};
    }
    co_return UploadResult::failure(UploadFailure(response, file));
}

QCoro::Task<UploadResult> CommonController::upload(SelectedFile file, bool showLoading) {
    // Tested before the kind, so a picture or video already on the server is answered by its
    // address and not sent again.
    if (SelectedFileExtension::isWebRemoteFile(file)) {
        co_return UploadResultItem{file.fullPath(), std::nullopt};
    }
    if (SelectedFileExtension::isImage(file)) {
        co_return co_await imageUpload(file, showLoading);
    }
    if (SelectedFileExtension::isVideo(file)) {
        co_return co_await videoUpload(file, showLoading);
    }
    co_return UploadResult::failure(UploadFailure(CommonError::unsupported, file));
}

// If the first and third of three files fail, `items` is [empty, second] and `failures` holds
// both. If all fail, `items` is empty, so a caller must not expect as many items as files.
QCoro::Task<MultiUploadResult> CommonController::multiUpload(QList<SelectedFile> files) {
    MultiUploadResult results;
    if (files.isEmpty()) {
        co_return results;
    }
    const LifeToken life = _life.token();
    results.items.reserve(files.size());
    for (const SelectedFile& file : files) {
        if (isUrl(file.fullPath())) {
            results.items.append(UploadResultItem{file.fullPath(), std::nullopt});
            continue;
        }
        const UploadResult result = co_await life.guard(upload(file, false));
        // A failed file stays empty at its place while a later one succeeds.
        if (result) {
            results.items.append(*result);
        } else {
            // The placeholder keeps the index of each later item equal to that of its file.
            results.items.append(UploadResultItem{});
            results.failures.append(result.error());
        }
    }
    // The list ends after the last file that reached the server.
    while (!results.items.isEmpty() && results.items.constLast().isEmpty()) {
        results.items.removeLast();
    }
    co_return results;
}

QCoro::Task<CommonResult<QUrl>> CommonController::makeImageUri(QVariant value, bool mustRemote) {
    using Answer = CommonResult<QUrl>;
    if (isNullVariant(value)) {
        co_return Answer::failure(CommonError::noImage);
    }
    const auto file = co_await SelectedFile::fromAny(value);
    if (!file) {
        co_return Answer::failure(CommonError::noImage);
    }
    // With `mustRemote` a local path does not count as an address and goes on to the upload. A
    // file without a path, such as one held as bytes, is uploaded in both cases.
    if (!file->fullPath().isEmpty() && (!mustRemote || SelectedFileExtension::isWebFile(*file))) {
        const QUrl address = SelectedFileExtension::fullPathUri(*file);
        co_return address.isValid() ? Answer(address) : Answer::failure(CommonError::noImage);
    }
    const LifeToken life = _life.token();
    UploadResult result = co_await life.guard(upload(*file));
    if (!result) {
        Log::w(QStringLiteral("makeImageUri: no upload: ") + result.error().text());
    }
    // A failed upload passes through with its own reason and call; only a success reaches the
    // lambda. StrictMode makes QUrl reject a malformed address instead of repairing it, and that
    // ends as `noImage`.
    co_return std::move(result).and_then([](const UploadResultItem& uploaded) {
        const QUrl address(uploaded.url.value_or(QString()), QUrl::StrictMode);
        return uploaded.url && address.isValid() ? Answer(address) : Answer::failure(CommonError::noImage);
    });
}

// ---- language ----

QStringList CommonController::languageKeys() {
    // "auto" is put first by hand; the rest follows the iteration order of localeDict().
    QStringList keys{QStringLiteral("auto")};
    for (const auto& [code, item] : LocalizationConst::localeDict()) {
        keys << code;
    }
    return keys;
}

void CommonController::showLauguageDialog(const QString& key) {
    if (!languageKeys().contains(key) || key == LocaleUtil::localeConfig()) {
        return;
    }
    // Calling an empty std::function would throw, so a controller made without a switch logs the
    // choice and drops it.
    if (!_applyLocale) {
        Log::e(QStringLiteral("showLauguageDialog: no language switch is installed"));
        return;
    }
    _applyLocale(key);
}
