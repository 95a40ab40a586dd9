// The loopback server's map service: the static picture of a place that the charge detail shows.

#include "tests/server/loopback_server.h"
#include "tests/server/static_map.h"
#include "tests/server_tests/loopback_test_client.h"

#include <gtest/gtest.h>

namespace {

// Centre and marker are the same point, so the pin belongs in the middle of the picture. The
// colour in the marker style has two leading digits, ff, before the 1bd689 that the SVG shows.
const std::string kShanghai = "center=121.4737,31.2304&width=400&height=200&zoom=16&copyright=1"
                              "&markers=121.4737,31.2304&markerStyles=l,,0xff1bd689";

// Fetches the picture over HTTP and looks for its traits in the SVG text: the pin sits at half of
// 400 by 200, which is (200,100). Asking again must give the same bytes.
TEST(StaticMapTest, ThePlaceIsDrawnWithAPinInTheMarkersColourTheSameEachTime) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    LoopbackTestClient client(server);
    const LoopbackTestClient::Raw map = client.raw("GET", "/staticimage?" + kShanghai);
    ASSERT_EQ(map.status, 200);
    const std::string svg = map.body.toStdString();
    EXPECT_EQ(svg.rfind("<svg", 0), 0U);
    EXPECT_NE(svg.find("width=\"400\" height=\"200\""), std::string::npos);
    // The pin in the marker's colour, at the centre of the picture.
    EXPECT_NE(svg.find("fill=\"#1bd689\""), std::string::npos);
    EXPECT_NE(svg.find("translate(200,100)"), std::string::npos);
    EXPECT_EQ(client.raw("GET", "/staticimage?" + kShanghai).body, map.body);
    std::string elsewhere = kShanghai;
    // 16 is the length of "121.4737,31.2304". Only the first occurrence, the centre, is replaced;
    // the marker keeps its old place.
    elsewhere.replace(elsewhere.find("121.4737,31.2304"), 16, "116.4074,39.9042");
    EXPECT_NE(client.raw("GET", "/staticimage?" + elsewhere).body, map.body);
}

// Each row spoils one field of an otherwise ordinary query, so a picture returned for it points at
// the check for that field. Most rows call staticMapSvg directly, without a server; the last step
// sends one bad query through HTTP.
TEST(StaticMapTest, AQueryTheServiceWouldRefuseGetsNoPicture) {
    const struct {
        const char* what;
        qbtest::StaticMapQuery query;
    } cases[] = {
        {"no centre", {"", "400", "200", "16", "", "l,,0xff1bd689"}},
        {"a longitude off the earth", {"200.0,31.2", "400", "200", "16", "", "l,,0xff1bd689"}},
        {"a centre with more in it", {"121.4,31.2,7", "400", "200", "16", "", "l,,0xff1bd689"}},
        {"no width", {"121.4,31.2", "0", "200", "16", "", "l,,0xff1bd689"}},
        {"a huge height", {"121.4,31.2", "400", "99999", "16", "", "l,,0xff1bd689"}},
        {"a zoom out of range", {"121.4,31.2", "400", "200", "40", "", "l,,0xff1bd689"}},
        {"a marker style without colour", {"121.4,31.2", "400", "200", "16", "", "l,,0x"}},
        {"a marker style of another kind", {"121.4,31.2", "400", "200", "16", "", "red"}},
        {"a marker off the earth", {"121.4,31.2", "400", "200", "16", "121.4,95", "l,,0xff1bd689"}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(qbtest::staticMapSvg(c.query).has_value()) << c.what;
    }
    // Over the wire the refusal is a 400.
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    LoopbackTestClient client(server);
    EXPECT_EQ(client.raw("GET", "/staticimage?center=x&width=400").status, 400);
}

}  // namespace
