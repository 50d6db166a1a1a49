/*
 * Writes the two CSV texts into a temporary folder, runs the real mkdic command on them and hands
 * out the path of the index it made. The texts go in as UTF-8 with CRLF line ends. Two
 * function-local statics make the build happen at the first call, and each later call returns the
 * same path.
 */
#include "ReadingsFixture.h"

#include <stdexcept>

#include "TaveskProcess.h"
#include "support/TestSupport.h"

namespace {

// Lines of the 2026-05-29 editions as they stand, in UTF-8 (the builder reads either encoding).
constexpr const char* kAreaLines =
    "01101,\"060  \",\"0600042\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ\",\"ｵｵﾄﾞｵﾘﾆｼ(1-19ﾁｮｳﾒ)\",\"北海道\","
    "\"札幌市中央区\",\"大通西（１～１９丁目）\",1,0,1,0,0,0\r\n"
    "13101,\"100  \",\"1000000\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ\",\"東京都\",\"千代田区\","
    "\"以下に掲載がない場合\",0,0,0,0,0,0\r\n"
    "13101,\"100  "
    "\",\"1000005\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾏﾙﾉｳﾁ(ﾂｷﾞﾉﾋﾞﾙｦﾉｿﾞｸ)\",\"東京都\",\"千代田区\","
    "\"丸の内（次のビルを除く）\",0,0,1,0,0,0\r\n"
    "23233,\"452  \",\"4520000\",\"ｱｲﾁｹﾝ\",\"ｷﾖｽｼ\",\"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ\",\"愛知県\",\"清須市\","
    "\"以下に掲載がない場合\",0,0,0,0,0,0\r\n"
    "23233,\"452  "
    "\",\"4520961\",\"ｱｲﾁｹﾝ\",\"ｷﾖｽｼ\",\"ﾊﾙﾋｱｹｶﾞﾜﾗ\",\"愛知県\",\"清須市\",\"春日明河原\","
    "0,0,0,1,0,0\r\n"
    "23233,\"452  "
    "\",\"4520961\",\"ｱｲﾁｹﾝ\",\"ｷﾖｽｼ\",\"ﾊﾙﾋｲﾁﾊﾞﾝﾜﾘ\",\"愛知県\",\"清須市\",\"春日一番割\","
    "0,0,0,1,0,0\r\n";

constexpr const char* kOfficeLines =
    "13101,\"ｶﾌﾞｼｷｶﾞｲｼﾔ ｻﾝｷﾞﾖｳｹｲｻﾞｲｼﾝﾌﾞﾝｼﾔ\",\"株式会社　産業経済新聞社\",\"東京都\",\"千代田区\","
    "\"大手町\",\"１丁目７－２（銀座郵便局私書箱第４３３号）\",\"1008644\",\"100  "
    "\",\"銀座\",1,0,0\r\n"
    "13101,\"ｶﾌﾞｼｷｶﾞｲｼﾔ ﾐｽﾞﾎｷﾞﾝｺｳ\",\"株式会社　みずほ銀行\",\"東京都\",\"千代田区\",\"丸の内\","
    "\"１丁目３番地３号\",\"1008241\",\"100  \",\"銀座\",0,0,0\r\n"
    "13101,\"ｶﾌﾞｼｷｶﾞｲｼﾔ ﾐｽﾞﾎﾌｲﾅﾝｼﾔﾙｸﾞﾙ-ﾌﾟ\",\"株式会社　みずほフィナンシャルグループ\",\"東京都\","
    "\"千代田区\",\"丸の内\",\"１丁目３番地３号\",\"1008241\",\"100  \",\"銀座\",0,0,0\r\n"
    "13101,\"ﾄｳｷﾖｳﾁﾕｳｵｳﾕｳﾋﾞﾝｷﾖｸ\",\"東京中央郵便局\",\"東京都\",\"千代田区\",\"丸の内\","
    "\"２丁目７－２\","
    "\"1008994\",\"100  \",\"銀座\",0,0,0\r\n";

std::string Build(const CTempDir& dir) {
    WriteBytes(dir.File("KEN_ALL.CSV"), kAreaLines);
    WriteBytes(dir.File("JIGYOSYO.CSV"), kOfficeLines);
    const TaveskRun run = RunTavesk({"mkdic", "-q", dir.File("KEN_ALL.CSV"),
                                     dir.File("JIGYOSYO.CSV"), "-o", dir.File("PostCode")});
    // A throw here leaves the caller's static path uninitialized, so the next call for the fixture
    // tries the build again.
    if (run.status != 0) throw std::runtime_error("mkdic of the readings fixture: " + run.err);
    return dir.File("PostCode.idx");
}

}  // namespace

std::string ReadingsFixtureDic() {
    // The folder must be declared before the path, because Build writes into it. Being static, it
    // outlives the call, and the returned path stays usable until the program ends.
    static const CTempDir dir;
    static const std::string path = Build(dir);
    return path;
}
