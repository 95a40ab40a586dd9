// The calls that belong to no ledger as the server receives them, and their answers read back.

#include "app/core/network_api/common/common_api.h"
#include "tests/app/core/network_api/api_call_fixture.h"

using namespace api_test;

TEST(CommonApiTest, EveryCallSendsTheServersFormAndReadsItsAnswer) {
    const CommonApi api;
    // Wider than the upload limit at a ratio of 3:1, so the upload has to scale it: 1200 / 3000 is
    // 0.4, and 1000 * 0.4 gives the 400 rows expected below.
    const QByteArray photo = pngBytes(3000, 1000);
    // The length is passed because the data starts with zero bytes, which would end a plain C
    // string at once. The literal is split after \x18 since the following "f" would otherwise be
    // read as another hex digit.
    const QByteArray video("\x00\x00\x00\x18" "ftypmp42 not really a film", 30);
    const std::vector<ApiCase> cases{
        {"exchangeRates",
         [&](ApiWorld&) {
             auto r = runTask(api.exchangeRates());
             if (r.status()) {
                 // Looks for the currency in the raw answer, not in a typed record.
                 EXPECT_TRUE(r.rawData().contains("USD"));
             }
             return r;
         },
         [](const ApiWorld&) { return get("/exchangeRates"); }},
        {"allIcons",
         [&](ApiWorld&) {
             auto r = runTask(api.allIcons());
             if (r.status()) {
                 EXPECT_FALSE(r.data()->isEmpty());
                 // Reaches into the first kind, so the nested icon list must have been read too
                 // and not only the outer one.
                 EXPECT_FALSE(r.data()->at(0).iconDetailVOList().isEmpty());
             }
             return r;
         },
         [](const ApiWorld&) { return get("/allIcons"); }},
        {"getWeather",
         [&](ApiWorld&) {
             // Both coordinates must arrive in the query with all four decimals, latitude first.
             auto r = runTask(api.getWeather(31.2304, 121.4737));
             if (r.status()) {
                 EXPECT_TRUE(r.data().has_value());
             }
             return r;
         },
         [](const ApiWorld&) { return get("/weather", "latitude=31.2304&longitude=121.4737"); }},
        {"imageUpload shrinks the picture to 1200 wide",
         [&](ApiWorld&) {
             auto r = runTask(api.imageUpload(pickedFile(QStringLiteral("photo.png"), photo), false));
             if (r.status()) {
                 EXPECT_TRUE(r.data()->imageUrl().has_value());
                 EXPECT_TRUE(r.data()->thumbKey480Url().has_value());
             }
             return r;
         },
         [](const ApiWorld&) {
             return form("/image/upload", {file("file", [](const ReceivedPart& part) {
                             // The scaled picture keeps the picked file's name.
                             EXPECT_EQ(part.filename, "photo.png");
                             // The received bytes are decoded and only the size is compared, since
                             // a scaled picture is encoded anew and cannot match the original
                             // bytes.
                             EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(part.content)).size(),
                                       QSize(1200, 400));
                         })});
         }},
        {"videoUpload sends the file as it is",
         [&](ApiWorld&) {
             auto r = runTask(api.videoUpload(pickedFile(QStringLiteral("clip.mp4"), video)));
             if (r.status()) {
                 EXPECT_TRUE(r.data()->url().has_value());
             }
             return r;
         },
         [&](const ApiWorld&) {
             return form("/video/upload", {file("file", [&](const ReceivedPart& part) {
                             EXPECT_EQ(part.filename, "clip.mp4");
                             // Unlike the picture, the video must arrive byte for byte, including
                             // its zero bytes.
                             EXPECT_EQ(part.content, video.toStdString());
                         })});
         }},
    };
    // The expected requests refer to video by reference, so the rows are run before it goes out of
    // scope.
    runApiCases(cases);
}
