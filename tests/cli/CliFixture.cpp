/*
 * Gives tests a small dictionary, written from a fixed list of municipalities into a temporary
 * folder on first request and shared by later calls.
 */
#include "CliFixture.h"

namespace {

const std::vector<FixtureMunicipality> kFixture = {
    {"北海道", "札幌市中央区", {{"", "", "0600000"}, {"大通西", "１～１９丁目", "0600042"}}},
    {"東京都",
     "千代田区",
     {{"", "", "1000000"},
      {"丸の内", "", "1000005"},
      {"千代田", "", "1000001"},
      {"霞が関", "", "1000013"},
      {"丸の内", "", "1006990"}}},
    {"東京都", "中央区", {{"", "", "1040000"}, {"銀座", "", "1040061"}}},
    {"大阪府", "大阪市北区", {{"", "", "5300000"}, {"梅田", "", "5300001"}}},
};

}  // namespace

const CTempDir& FixtureFolder() {
    static const CTempDir dir;
    // The comma expression makes the write part of a static's initialisation, so it runs once,
    // after dir exists.
    static const bool written = (WriteFixtureDictionary(dir.File("PostCode"), kFixture), true);
    (void)written;
    return dir;
}

std::string FixtureDic() { return FixtureFolder().File("PostCode.idx"); }
