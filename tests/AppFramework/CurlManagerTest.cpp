// HTTP requests and downloads against a real server on 127.0.0.1, driven
// by scripts through the framework's script API and pumped as the frame
// loop does.
#include <gtest/gtest.h>
#include <curl/curl.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneCurlManager.h"
#include "FrameworkFixture.h"
#include "HttpTestServer.h"
#include "TestSupport.h"

namespace {

using Corvane::CurlManager;
using EngineTest::HttpExchange;
using EngineTest::HttpReply;
using EngineTest::HttpTestServer;

// Handlers record into `calls` (through rec) what the request shows.
const char* const kHandlers = R"(
function OnDone(r) rec("done", r.m_ErrorCode, r.m_Tag, r.m_Data) end
function OnFail(r) rec("fail", r.m_ErrorCode) end
Http = {}
function Http:OnDone(r) rec("table", self == Http, r.m_Data) end
progress = 0
function OnProgress(r) progress = progress + 1; lastTotal = r.m_DownloadTotal end
curl = CurlManager.Instance()
curl:SetHttpScriptRequestErrorHandler("OnFail")
)";

std::string Content(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

class CurlManagerTest : public FrameworkTest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    MakeApp();
    ASSERT_EQ(Run(kHandlers), "");
  }

  // Frames until `done` holds or ten seconds have passed.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      CurlManager::Instance()->Update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  bool PumpUntilIdle() {
    return PumpUntil([] { return CurlManager::Instance()->GetRequestCount() == 0; });
  }

  std::string Send(const std::string& call) { return Eval(call); }
};

TEST(CurlManagerEscape, KeepsLettersDigitsAndSixMarksAndEscapesEveryOtherByte) {
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"a b", "a%20b"},
      {"\xC3\xA9", "%c3%a9"},
      {"~!*()'", "~!*()'"},
      {"AZaz09", "AZaz09"},
      {"-_.", "%2d%5f%2e"},
      {std::string("\0/=&\xFF", 5), "%00%2f%3d%26%ff"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CurlManager::URLEscape(c.text), c.escaped) << c.text;
}

TEST(CurlManagerContentRange, ReadsTheFirstByteOfAWellFormedRangeOnly) {
  const struct {
    const char* value;
    bool ok;
    int64_t first;
  } cases[] = {
      {"bytes 1000-4999/5000", true, 1000},
      {"bytes 0-0/*", true, 0},
      {"  bytes\t7-9/10", true, 7},
      {"bytes 5-4/10", false, 0},
      {"bytes */5000", false, 0},
      {"bytes 1000-4999", false, 0},
      {"bytes=1000-4999/5000", false, 0},
      {"items 1-2/3", false, 0},
      {"bytes 99999999999999999999-1/2", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    int64_t first = -1;
    EXPECT_EQ(Corvane::HttpRequest::ParseContentRangeStart(c.value, std::strlen(c.value), first), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(first, c.first) << c.value;
    }
  }
}

// A manual or a news page is HTML: every chunk reaches the file whole,
// whatever it begins with.
TEST(CurlManagerChunks, EveryChunkIsWrittenWholeWhateverItBeginsWith) {
  EngineTest::TempDir dir;
  std::string sent;
  {
    Corvane::HttpRequest download;
    ASSERT_TRUE(download.SetupDownload("http://127.0.0.1:1/", dir.File("f"), nullptr, 0, nullptr));
    // Each chunk in a buffer of its own size: nothing may be read past it.
    for (const std::string text : {"<html>", "<html><body>page</body></html>", "<ht", "ml>", "<HTML>", "body"}) {
      std::vector<char> chunk(text.begin(), text.end());
      EXPECT_EQ(Corvane::HttpRequest::WriteFileChunk(chunk.data(), 1, chunk.size(), &download), chunk.size());
      sent += text;
    }
  }
  EXPECT_EQ(dir.Read("f"), sent);
}

TEST_F(CurlManagerTest, GetAndPostReachTheServerWithEscapedParametersAndCompleteWithTheBody) {
  HttpTestServer server([](const HttpExchange& r) {
    HttpReply reply;
    reply.body = r.method + " " + r.target + " " + std::to_string(r.body.size());
    return reply;
  });
  const std::string url = "'" + server.Url("/api?q=") + "'";
  // A number as the fourth argument is the time-out, a string the POST body.
  EXPECT_EQ(Send("curl:SendHttpScriptRequest(" + url + ", 'a b-\\195\\169', 'OnDone', 7)"), "true");
  EXPECT_EQ(Send("curl:SendHttpScriptRequest(" + url + ", 'x', 'Http:OnDone', 5, 7)"), "true");
  EXPECT_EQ(Send("curl:SendHttpScriptRequest(" + url + ", 'p', 'OnDone', 'k=v&w', 7)"), "true");
  // The body's size is given, so zero bytes in it go too.
  EXPECT_EQ(Send("curl:SendHttpScriptRequest(" + url + ", '', 'OnDone', 9, 'a\\0b', '', 7)"), "true");
  ASSERT_TRUE(PumpUntilIdle());

  const std::vector<HttpExchange> received = server.Requests();
  ASSERT_EQ(received.size(), 4u);
  std::multiset<std::string> seen;
  for (const HttpExchange& r : received) seen.insert(r.method + " " + r.target + " " + r.body);
  EXPECT_EQ(seen, (std::multiset<std::string>{"GET /api?q=a%20b%2d%c3%a9 ", "GET /api?q=x ", "POST /api?q=p k=v&w",
                                              std::string("POST /api?q= a\0b", 16)}));
  std::string calls = Calls();
  for (const char* expected : {"done,0,0,GET /api?q=a%20b%2d%c3%a9 0", "table,true,GET /api?q=x 0",
                               "done,0,0,POST /api?q=p 5", "done,0,0,POST /api?q= 3"})
    EXPECT_NE(calls.find(expected), std::string::npos) << expected << " in " << calls;
  EXPECT_EQ(Eval("CurlManager.ms_ConnectionTimeOut"), "2");
}

TEST_F(CurlManagerTest, EngineDelegatesReceiveTheRequestAndScriptsMayPassOnlyNil) {
  HttpTestServer server([](const HttpExchange&) {
    HttpReply reply;
    reply.body = "pong";
    return reply;
  });
  static std::string body;
  static int errorCode = -1;
  body.clear();
  const Corvane::HttpDelegate done([](Corvane::HttpRequest* r) {
    body = r->m_Data;
    errorCode = r->m_ErrorCode;
  });
  EXPECT_TRUE(CurlManager::Instance()->SendHttpRequest(server.Url("/"), "", &done, 0));
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(body, "pong");
  EXPECT_EQ(errorCode, 0);

  EXPECT_EQ(Send("curl:SendHttpRequest('" + server.Url("/") + "', '', nil, 0)"), "true");
  EXPECT_NE(Run("curl:SendHttpRequest('" + server.Url("/") + "', '', {}, 0)").find("No matching overload"),
            std::string::npos);
  EXPECT_NE(Run("curl:SetHttpRequestErrorHandler(OnFail)").find("No matching overload"), std::string::npos);
  ASSERT_TRUE(PumpUntilIdle());
}

// Requests live while their handlers run: assigning a field is an error, and
// a request kept past its handler is one the manager has deleted.
TEST_F(CurlManagerTest, RequestFieldsAreReadOnlyAndRequestsEndWithTheirHandlers) {
  HttpTestServer server([](const HttpExchange&) { return HttpReply(); });
  ASSERT_EQ(Run(R"(
    function TryWrite(r)
      kept = r
      for _, field in ipairs({"m_Url", "m_ErrorCode", "m_Data", "m_DownloadTotal"}) do
        local ok, err = pcall(function() r[field] = 1 end)
        rec(ok, err)
      end
    end)"),
            "");
  EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + server.Url("/") + "', '', 'TryWrite', 0)"), "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(),
            "false,property 'm_Url' is read only;false,property 'm_ErrorCode' is read only;"
            "false,property 'm_Data' is read only;false,property 'm_DownloadTotal' is read only");
  EXPECT_EQ(Eval("kept.m_Url"), "error: Trying to use a destroyed object of class 'HttpScriptRequest'");
}

TEST_F(CurlManagerTest, ADownloadOntoExistingBytesAsksForTheRestAndEndsEqualToTheSource) {
  const std::string source = Content(50000);
  HttpTestServer server([&](const HttpExchange& r) { return HttpTestServer::ServeContent(r, source); });
  EngineTest::TempDir dir;
  dir.Write("partial.bin", source.substr(0, 1000));
  const std::string call = "curl:SendHttpScriptDownloadFile('" + server.Url("/file.bin") + "', '" +
                           dir.File("partial.bin") + "', 'OnDone', 10, 'OnProgress', 0)";
  EXPECT_EQ(Send(call), "true");
  ASSERT_TRUE(PumpUntilIdle());
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("range"), "bytes=1000-");
  EXPECT_TRUE(dir.Read("partial.bin") == source);
  EXPECT_EQ(Calls(), "done,0,0,");
  EXPECT_NE(Eval("progress"), "0");
  EXPECT_EQ(Eval("lastTotal"), "49000");

  // To a new file: no range, the whole source.
  EXPECT_EQ(Send("curl:SendHttpScriptDownloadFile('" + server.Url("/file.bin") + "', '" + dir.File("new.bin") +
                 "', 'OnDone', 0)"),
            "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(server.Requests().back().Header("range"), "");
  EXPECT_TRUE(dir.Read("new.bin") == source);
}

// The progress handler runs in every update while its request is under
// way, bytes or no bytes (the server waits before it answers), so that a
// bar moves with the frames; after a resume its fields count the rest.
TEST_F(CurlManagerTest, TheProgressHandlerRunsInEveryUpdateUntilTheAnswerHasEnded) {
  const std::string source = Content(3000);
  HttpTestServer server([&](const HttpExchange& r) {
    HttpReply reply = HttpTestServer::ServeContent(r, source);
    reply.delayMs = 300;
    return reply;
  });
  EngineTest::TempDir dir;
  dir.Write("patch.bin", source.substr(0, 1000));
  EXPECT_EQ(Send("curl:SendHttpScriptDownloadFile('" + server.Url("/patch.bin") + "', '" + dir.File("patch.bin") +
                 "', 'OnDone', 10, 'OnProgress', 0)"),
            "true");
  int updates = 0, silent = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (CurlManager::Instance()->GetRequestCount() != 0 && std::chrono::steady_clock::now() < end) {
    const std::string before = Eval("progress");
    CurlManager::Instance()->Update();
    ++updates;
    if (CurlManager::Instance()->GetRequestCount() != 0 && Eval("progress") == before) ++silent;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(CurlManager::Instance()->GetRequestCount(), 0u);
  EXPECT_EQ(silent, 0) << "of " << updates << " updates";
  EXPECT_EQ(Calls(), "done,0,0,");
  EXPECT_EQ(Eval("lastTotal"), "2000");
  EXPECT_TRUE(dir.Read("patch.bin") == source);
}

TEST_F(CurlManagerTest, DownloadAnswersThatAreNoContinuationNeverCorruptTheFile) {
  const std::string source = Content(3000);
  const std::string prefix = source.substr(0, 1000);
  const std::string page = "<html><head><title>How to play</title></head><body>" + std::string(40000, 'x') +
                           "</body></html>";
  const std::string pages = std::string(100, 'a') + page;  // the rest begins with "<html>"
  const std::string errorPage = "<html><body>500 Internal Server Error</body></html>";
  const struct {
    const char* name;
    std::string onDisk;
    std::function<HttpReply(const HttpExchange&)> answer;
    std::string expectedFile;
    std::string expectedCall;
  } cases[] = {
      // The server ignores the range: the file is rewritten, not appended to.
      {"whole file", prefix, [&](const HttpExchange&) { return HttpReply{200, {}, source}; }, source, "done,0,0,"},
      // An error page is an error, and none of it reaches the file.
      {"not found", prefix, [&](const HttpExchange&) { return HttpReply{404, {}, "missing"}; }, prefix,
       "fail," + std::to_string(CURLE_HTTP_RETURNED_ERROR)},
      {"html error page", prefix, [&](const HttpExchange&) { return HttpReply{500, {}, errorPage}; }, prefix,
       "fail," + std::to_string(CURLE_HTTP_RETURNED_ERROR)},
      {"html error page, new file", "", [&](const HttpExchange&) { return HttpReply{503, {}, errorPage}; }, "",
       "fail," + std::to_string(CURLE_HTTP_RETURNED_ERROR)},
      // Another range than the one asked for stops the transfer.
      {"wrong range", prefix,
       [&](const HttpExchange&) { return HttpReply{206, {{"Content-Range", "bytes 0-2999/3000"}}, source}; },
       prefix, "fail," + std::to_string(CURLE_WRITE_ERROR)},
      // A file that is a page (a manual, a news page) arrives whole, from
      // its start or resumed.
      {"html file", "", [&](const HttpExchange& r) { return HttpTestServer::ServeContent(r, page); }, page,
       "done,0,0,"},
      {"html file resumed where a page begins", pages.substr(0, 100),
       [&](const HttpExchange& r) { return HttpTestServer::ServeContent(r, pages); }, pages, "done,0,0,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpTestServer server(c.answer);
    EngineTest::TempDir dir;
    if (!c.onDisk.empty()) dir.Write("f.bin", c.onDisk);
    ASSERT_EQ(Run("calls = {}"), "");
    EXPECT_EQ(Send("curl:SendHttpScriptDownloadFile('" + server.Url("/f") + "', '" + dir.File("f.bin") +
                   "', 'OnDone', 0)"),
              "true");
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_TRUE(dir.Read("f.bin") == c.expectedFile);
    EXPECT_EQ(Calls(), c.expectedCall);
  }
}

// What a download leaves at its path: every file in the folder and its
// bytes, so that a stray sibling shows as well as a wrong file.
std::string FolderShows(const EngineTest::TempDir& dir) {
  std::vector<std::string> seen;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    seen.push_back(entry.path().filename().string() + "=" + dir.Read(entry.path().filename().string()));
  std::sort(seen.begin(), seen.end());
  std::string shown;
  for (const std::string& file : seen) shown += file + ";";
  return shown;
}

const char* const kStatusHandlers = R"(
function Got(r) rec("done", r.m_ErrorCode, r.m_StatusCode, r.m_Data) end
function Lost(r) rec("fail", r.m_ErrorCode, r.m_StatusCode) end
curl:SetHttpScriptRequestErrorHandler("Lost")
)";

// A file moved by its server (301, 302, 307) to another path or to another
// host of a content network: the request follows to the final answer, whose
// bytes alone reach the file, with its status; a resume carries its range
// along. The redirect's own page once was the file, completed with 302.
TEST_F(CurlManagerTest, ARedirectIsFollowedAndOnlyTheFinalAnswerReachesTheFile) {
  const std::string source = Content(3000);
  HttpTestServer mirror([&](const HttpExchange& r) { return HttpTestServer::ServeContent(r, source); });
  HttpTestServer origin([&](const HttpExchange& r) {
    if (r.target.rfind("/files/", 0) == 0) return HttpTestServer::ServeContent(r, source);
    // /moved/CODE/path or /moved/CODE/port
    const int code = std::stoi(r.target.substr(7, 3));
    const std::string to = r.target.substr(11) == "port" ? mirror.Url("/files/f") : "/files/f";
    return HttpReply{code, {{"Location", to}}, "<html><body>Moved to <a href='" + to + "'>here</a></body></html>"};
  });
  ASSERT_EQ(Run(kStatusHandlers), "");
  const struct {
    const char* code;
    const char* to;
    bool resume;
  } cases[] = {{"301", "path", false}, {"302", "path", false}, {"307", "path", false}, {"301", "port", false},
               {"302", "port", false}, {"307", "port", false}, {"302", "path", true},  {"307", "port", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " to " + c.to + (c.resume ? ", resumed" : ""));
    EngineTest::TempDir dir;
    if (c.resume) dir.Write("f.bin", source.substr(0, 1000));
    ASSERT_EQ(Run("calls = {}"), "");
    EXPECT_EQ(Send("curl:SendHttpScriptDownloadFile('" + origin.Url(std::string("/moved/") + c.code + "/" + c.to) +
                   "', '" + dir.File("f.bin") + "', 'Got', 10, 0)"),
              "true");
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(Calls(), c.resume ? "done,0,206," : "done,0,200,");
    EXPECT_TRUE(FolderShows(dir) == "f.bin=" + source + ";");
    const std::vector<HttpExchange> answered = (std::string(c.to) == "port" ? mirror : origin).Requests();
    ASSERT_FALSE(answered.empty());
    EXPECT_EQ(answered.back().Header("range"), c.resume ? "bytes=1000-" : "");
  }
  // A text request gets the final answer too.
  ASSERT_EQ(Run("calls = {}; function Text(r) rec(r.m_ErrorCode, r.m_StatusCode, #r.m_Data, r.m_Data == source) end"),
            "");
  ASSERT_EQ(Run("source = ''; for i = 0, 2999 do source = source .. string.char((i * 7 + math.floor(i / 251)) % 256) end"),
            "");
  EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + origin.Url("/moved/302/port") + "', '', 'Text', 10, 0)"), "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(), "0,200,3000,true");
  // A POST moved by 302 is asked again as a GET, as browsers do; by 307,
  // as the same POST.
  for (const char* code : {"302", "307"}) {
    EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + origin.Url(std::string("/moved/") + code + "/path") +
                   "', '', 'Got', 10, 'k=v', '', 0)"),
              "true");
    ASSERT_TRUE(PumpUntilIdle());
    const HttpExchange moved = origin.Requests().back();
    EXPECT_EQ(moved.target, "/files/f");
    EXPECT_EQ(moved.method + " " + moved.body, std::string(code) == "302" ? "GET " : "POST k=v");
  }
}

// A redirect that leads nowhere a download may go fails with a code that
// says why and writes nothing: a loop (too many hops: 47), a scheme other
// than http or https (a file of this machine: 1), a redirect status with no
// Location (its page is no file: 22). A resume's part stays as it was.
TEST_F(CurlManagerTest, ARedirectThatLeadsNowhereFailsAndLeavesTheDiskAsItWas) {
  EngineTest::TempDir outside;
  outside.Write("secret.txt", "not for the network");
  HttpTestServer server([&](const HttpExchange& r) {
    const std::string page = "<html><body>Moved</body></html>";
    if (r.target == "/loop") return HttpReply{302, {{"Location", "/loop"}}, page};
    if (r.target == "/local") return HttpReply{301, {{"Location", "file://" + outside.File("secret.txt")}}, page};
    return HttpReply{300, {}, page};  // /choices: a choice of places, none to follow
  });
  ASSERT_EQ(Run(kStatusHandlers), "");
  const std::string part(1000, 'p');
  const struct {
    const char* path;
    bool resume;
    std::string call;
  } cases[] = {
      {"/loop", false, "fail," + std::to_string(CURLE_TOO_MANY_REDIRECTS) + ",302"},
      {"/loop", true, "fail," + std::to_string(CURLE_TOO_MANY_REDIRECTS) + ",302"},
      {"/local", false, "fail," + std::to_string(CURLE_UNSUPPORTED_PROTOCOL) + ",301"},
      {"/local", true, "fail," + std::to_string(CURLE_UNSUPPORTED_PROTOCOL) + ",301"},
      {"/choices", false, "fail," + std::to_string(CURLE_HTTP_RETURNED_ERROR) + ",300"},
      {"/choices", true, "fail," + std::to_string(CURLE_HTTP_RETURNED_ERROR) + ",300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.resume ? ", resumed" : ""));
    EngineTest::TempDir dir;
    if (c.resume) dir.Write("f.bin", part);
    ASSERT_EQ(Run("calls = {}"), "");
    EXPECT_EQ(Send("curl:SendHttpScriptDownloadFile('" + server.Url(c.path) + "', '" + dir.File("f.bin") +
                   "', 'Got', 10, 0)"),
              "true");
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(Calls(), c.call);
    EXPECT_EQ(FolderShows(dir), c.resume ? "f.bin=" + part + ";" : "");
  }
  // A text request stops at the same places: a loop is no answer.
  ASSERT_EQ(Run("calls = {}"), "");
  EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + server.Url("/loop") + "', '', 'Got', 10, 0)"), "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(), "fail," + std::to_string(CURLE_TOO_MANY_REDIRECTS) + ",302");
}

// A download that fails leaves its path as it found it: no file where
// there was none (one used to stay, empty, and looked like a finished
// download), a file that was there unchanged, a restart of a partial file
// by a server that ignores ranges cut short leaves the part as it was. The
// bytes of the file that came are kept, for the send that resumes them. A
// file the download replaces keeps its permissions.
TEST_F(CurlManagerTest, AFailedDownloadLeavesThePathAsItFoundIt) {
  const std::string source = Content(3000);
  const std::string old(1000, 'o');
  ASSERT_EQ(Run(kStatusHandlers), "");
  // The whole source, its length declared, cut off after `sent` bytes.
  const auto cutAfter = [&source](size_t sent) {
    return [&source, sent](const HttpExchange&) {
      HttpReply reply{200, {}, source};
      reply.sentBytes = sent;
      return reply;
    };
  };
  const struct {
    const char* name;
    const char* onDisk;  // nullptr: no file
    std::function<HttpReply(const HttpExchange&)> answer;
    std::string call;
    std::string left;  // what FolderShows gives after
  } cases[] = {
      {"not found", nullptr, [](const HttpExchange&) { return HttpReply{404, {}, "<html>404</html>"}; },
       "fail," + std::to_string(CURLE_HTTP_RETURNED_ERROR) + ",404", ""},
      {"dropped before the body", nullptr, cutAfter(0), "fail," + std::to_string(CURLE_PARTIAL_FILE) + ",200", ""},
      {"no answer", nullptr,
       [](const HttpExchange&) {
         HttpReply reply;
         reply.dropped = true;
         return reply;
       },
       "fail," + std::to_string(CURLE_GOT_NOTHING) + ",0", ""},
      {"cut short after 1000 bytes", nullptr, cutAfter(1000), "fail," + std::to_string(CURLE_PARTIAL_FILE) + ",200", "f.bin=" + source.substr(0, 1000) + ";"},
      {"empty file, not found", "", [](const HttpExchange&) { return HttpReply{404, {}, "<html>404</html>"}; },
       "fail," + std::to_string(CURLE_HTTP_RETURNED_ERROR) + ",404", "f.bin=;"},
      {"part, server error", old.c_str(), [](const HttpExchange&) { return HttpReply{500, {}, "<html>500</html>"}; },
       "fail," + std::to_string(CURLE_HTTP_RETURNED_ERROR) + ",500", "f.bin=" + old + ";"},
      {"part, restarted whole and cut short", old.c_str(), cutAfter(500), "fail," + std::to_string(CURLE_PARTIAL_FILE) + ",200", "f.bin=" + old + ";"},
      {"part, restarted whole", old.c_str(), cutAfter(SIZE_MAX), "done,0,200,", "f.bin=" + source + ";"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpTestServer server(c.answer);
    EngineTest::TempDir dir;
    if (c.onDisk) {
      dir.Write("f.bin", c.onDisk);
      ASSERT_EQ(::chmod(dir.File("f.bin").c_str(), 0640), 0);
    }
    ASSERT_EQ(Run("calls = {}"), "");
    EXPECT_EQ(Send("curl:SendHttpScriptDownloadFile('" + server.Url("/f") + "', '" + dir.File("f.bin") +
                   "', 'Got', 10, 0)"),
              "true");
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(Calls(), c.call);
    EXPECT_TRUE(FolderShows(dir) == c.left) << FolderShows(dir).substr(0, 200);
    struct stat status {};
    if (c.onDisk && ::stat(dir.File("f.bin").c_str(), &status) == 0) {
      EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
  }

  // Nobody listening.
  EngineTest::TempDir dir;
  ASSERT_EQ(Run("calls = {}"), "");
  const std::string closed = "http://127.0.0.1:" + std::to_string(HttpTestServer::UnusedPort()) + "/f";
  EXPECT_EQ(Send("curl:SendHttpScriptDownloadFile('" + closed + "', '" + dir.File("f.bin") + "', 'Got', 10, 0)"),
            "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(), "fail," + std::to_string(CURLE_COULDNT_CONNECT) + ",0");
  EXPECT_EQ(FolderShows(dir), "");

  // Ended by Reset before any byte came: no handler runs, and no file stays.
  HttpTestServer slow([&](const HttpExchange&) {
    HttpReply reply{200, {}, source};
    reply.delayMs = 30000;
    return reply;
  });
  EXPECT_EQ(Send("curl:SendHttpScriptDownloadFile('" + slow.Url("/f") + "', '" + dir.File("g.bin") +
                 "', 'Got', 0)"),
            "true");
  ASSERT_TRUE(PumpUntil([&] { return !slow.Requests().empty(); }));
  ASSERT_EQ(Run("curl:Reset()"), "");
  EXPECT_EQ(FolderShows(dir), "");
  EXPECT_EQ(Calls(), "fail," + std::to_string(CURLE_COULDNT_CONNECT) + ",0");
}

TEST_F(CurlManagerTest, FailedTransfersReachTheErrorHandlerOnlyWithLibcurlsCode) {
  HttpTestServer server([](const HttpExchange&) {
    HttpReply reply;
    reply.delayMs = 30000;
    return reply;
  });
  EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + server.Url("/slow") + "', '', 'OnDone', 1, 0)"), "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(), "fail," + std::to_string(CURLE_OPERATION_TIMEDOUT));

  ASSERT_EQ(Run("calls = {}"), "");
  const std::string closed = "http://127.0.0.1:" + std::to_string(HttpTestServer::UnusedPort()) + "/";
  EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + closed + "', '', 'OnDone', 0)"), "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(), "fail," + std::to_string(CURLE_COULDNT_CONNECT));

  // Without an error handler the failure is dropped and the request goes.
  ASSERT_EQ(Run("calls = {}; curl:SetHttpRequestErrorHandler(nil)"), "");
  EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + closed + "', '', 'OnDone', 0)"), "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(), "");
}

// An answer completes whatever its status (a game may read an error's body),
// and the status is the request's m_StatusCode; m_ErrorCode stays libcurl's
// code, 0 for any answer. A transfer no server answered has no status.
TEST_F(CurlManagerTest, EveryAnswerCompletesWithItsHttpStatusAndATransferWithoutOneHasNone) {
  HttpTestServer server([](const HttpExchange& r) {
    const int status = std::stoi(r.target.substr(r.target.rfind('/') + 1));
    return HttpReply{status, {}, status == 200 ? "[1,2]" : "{\"error\":" + std::to_string(status) + "}"};
  });
  ASSERT_EQ(Run(R"(
    function Answered(r) rec("done", r.m_ErrorCode, r.m_StatusCode, r.m_Data) end
    function Failed(r) rec("fail", r.m_ErrorCode, r.m_StatusCode) end
    curl:SetHttpScriptRequestErrorHandler("Failed"))"),
            "");
  for (const int status : {200, 201, 302, 404, 500, 503}) {
    SCOPED_TRACE(status);
    ASSERT_EQ(Run("calls = {}"), "");
    EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + server.Url("/") + "', '" + std::to_string(status) +
                   "', 'Answered', 5, 0)"),
              "true");
    ASSERT_TRUE(PumpUntilIdle());
    const std::string body = status == 200 ? "[1,2]" : "{\"error\":" + std::to_string(status) + "}";
    EXPECT_EQ(Calls(), "done,0," + std::to_string(status) + "," + body);
  }
  // Nobody listening: the error handler, with libcurl's code and no status.
  ASSERT_EQ(Run("calls = {}"), "");
  const std::string closed = "http://127.0.0.1:" + std::to_string(HttpTestServer::UnusedPort()) + "/";
  EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + closed + "', '', 'Answered', 0)"), "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(), "fail," + std::to_string(CURLE_COULDNT_CONNECT) + ",0");
  // A download still fails on an error status, which the error handler reads.
  EngineTest::TempDir dir;
  ASSERT_EQ(Run("calls = {}"), "");
  EXPECT_EQ(Send("curl:SendHttpScriptDownloadFile('" + server.Url("/404") + "', '" + dir.File("f.bin") +
                 "', 'Answered', 0)"),
            "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(), "fail," + std::to_string(CURLE_HTTP_RETURNED_ERROR) + ",404");
}

// A download whose bytes the disk refuses (a full disk: /dev/full) fails;
// it used to complete, its chunks lost in the file's buffer.
TEST_F(CurlManagerTest, ADownloadTheDiskRefusesFailsRatherThanCompletes) {
  HttpTestServer server([](const HttpExchange&) { return HttpReply{200, {}, "a few bytes of a file"}; });
  EXPECT_EQ(Send("curl:SendHttpScriptDownloadFile('" + server.Url("/f") + "', '/dev/full', 'OnDone', 0)"), "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(), "fail," + std::to_string(CURLE_WRITE_ERROR));
}

TEST_F(CurlManagerTest, ADownloadWhoseFileCannotBeOpenedIsRefusedAtOnce) {
  EngineTest::TempDir dir;
  EXPECT_EQ(Send("curl:SendHttpScriptDownloadFile('http://127.0.0.1:1/', '" + dir.File("no/such/dir/f") +
                 "', 'OnDone', 0)"),
            "false");
  EXPECT_EQ(CurlManager::Instance()->GetRequestCount(), 0u);
}

TEST_F(CurlManagerTest, HandlerErrorsAreLoggedAndTheOtherHandlersStillRun) {
  HttpTestServer server([](const HttpExchange&) { return HttpReply{200, {}, "ok"}; });
  ASSERT_EQ(Run("function Broken(r) error('handler broke') end"), "");
  EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + server.Url("/1") + "', '', 'Broken', 0)"), "true");
  EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + server.Url("/2") + "', '', 'OnDone', 0)"), "true");
  EXPECT_EQ(Send("curl:SendHttpScriptRequest('" + server.Url("/3") + "', '', 'NoSuchHandler', 0)"), "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(), "done,0,0,ok");
  std::string logs;
  for (const std::string& line : m_App->m_Logs) logs += line + "\n";
  EXPECT_NE(logs.find("handler broke"), std::string::npos) << logs;
  EXPECT_GE(m_App->m_Logs.size(), 2u) << logs;
}

TEST_F(CurlManagerTest, HandlersMayResetTheManagerAndSendNewRequestsDuringTheUpdate) {
  HttpTestServer server([](const HttpExchange& r) { return HttpReply{200, {}, r.target}; });
  const std::string url = server.Url("/");
  // Every completion resets the manager, dropping the requests that ended
  // in the same update, and sends one more.
  ASSERT_EQ(Run("url = '" + url + "'\n" + R"(
    sent = 0
    function ResetAndSend(r)
      rec(r.m_Data)
      curl:Reset()
      if sent < 3 then sent = sent + 1; curl:SendHttpScriptRequest(url .. "again", "", "ResetAndSend", 0) end
    end
    function ResetInProgress(r) curl:Reset(); curl:SendHttpScriptRequest(url .. "late", "", "OnDone", 0) end
  )"),
            "");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Send("curl:SendHttpScriptRequest(url .. 'n" + std::to_string(i) + "', '', 'ResetAndSend', 0)"),
              "true");
  // Let all four end before the first update hands them out.
  ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() >= 4; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Eval("sent"), "3");
  const std::string calls = Calls();
  EXPECT_NE(calls.find("/again"), std::string::npos) << calls;

  // A progress handler runs inside libcurl: its reset and its new request
  // wait until libcurl has returned.
  ASSERT_EQ(Run("calls = {}"), "");
  EXPECT_EQ(Send("curl:SendHttpScriptRequest(url .. 'p', '', 'OnDone', 5, 'x=1', 'ResetInProgress', 0)"), "true");
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Calls(), "done,0,0,/late");
}

}  // namespace
