#include "CorvaneCurlManager.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

#include "CorvaneConverter.h"
#include "CorvaneScriptCalls.h"
#include "ScriptCall.h"

namespace Corvane {

namespace {

const char kContentRange[] = "Content-Range";
const char kBytesUnit[] = "bytes";
const long kStatusOk = 200;
const long kStatusPartialContent = 206;
// Enough for a mirror that hands on to a content network; a loop ends here
// with CURLE_TOO_MANY_REDIRECTS.
const long kMaxRedirects = 10;
// A redirect never leads a request off the web: to a file of this machine,
// say, or to another protocol the game did not ask for.
const char kRedirectSchemes[] = "http,https";

// CURLOPT_XFERINFOFUNCTION: libcurl's counts as the doubles scripts read.
int TransferInfo(void* request, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t uploadTotal,
                 curl_off_t uploadNow) {
  static_cast<HttpRequest*>(request)->OnProgress(static_cast<double>(downloadTotal), static_cast<double>(downloadNow),
                                                 static_cast<double>(uploadTotal), static_cast<double>(uploadNow));
  return 0;  // never abort
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsSuccess(long status) { return status >= 200 && status <= 299; }

// The answer came over HTTP (or HTTPS): its status says what its body is.
bool IsHttpTransfer(CURL* easy) {
  char* scheme = nullptr;
  if (!easy || curl_easy_getinfo(easy, CURLINFO_SCHEME, &scheme) != CURLE_OK || !scheme) return false;
  return curl_strequal(scheme, "http") || curl_strequal(scheme, "https");
}

// Calls a script handler with the request; a script error (or a state
// without the request's class) is logged and the frame goes on.
void CallRequestHandler(const std::string& handler, HttpRequest* request) {
  lua_State* L = MainLuaState();
  if (!L) return;
  try {
    Glimmet::Script::HandlerCall call(L, handler);
    if (!call.HasTarget()) return;
    call.Arg(request);
    if (!call.Invoke()) LogScriptError(call.Error(), "in the HTTP handler '" + handler + "'");
  } catch (const std::exception& e) {
    LogScriptError(e.what(), "in the HTTP handler '" + handler + "'");
  }
}

}  // namespace

// --- HttpRequest -----------------------------------------------------------

HttpRequest::~HttpRequest() {
  // A transfer that never concluded (a reset, the manager's end) is failed.
  Abandon();
  if (m_EasyHandle) curl_easy_cleanup(m_EasyHandle);
}

bool HttpRequest::MakeEasyHandle() {
  m_EasyHandle = curl_easy_init();
  if (!m_EasyHandle) return false;
  curl_easy_setopt(m_EasyHandle, CURLOPT_NOSIGNAL, 1L);
  // A moved file is fetched from where it went: the game gets the final
  // answer, never a redirect's own page.
  curl_easy_setopt(m_EasyHandle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(m_EasyHandle, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(m_EasyHandle, CURLOPT_REDIR_PROTOCOLS_STR, kRedirectSchemes);
  return true;
}

bool HttpRequest::Setup(const std::string& url, const HttpDelegate* complete, int32_t timeOut, const std::string& post,
                        const HttpDelegate* progress) {
  m_Url = url;
  m_Tag = 0;
  if (!MakeEasyHandle()) return false;
  curl_easy_setopt(m_EasyHandle, CURLOPT_URL, m_Url.c_str());
  curl_easy_setopt(m_EasyHandle, CURLOPT_WRITEFUNCTION, &HttpRequest::AppendBody);
  curl_easy_setopt(m_EasyHandle, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(m_EasyHandle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(CurlManager::ms_ConnectionTimeOut));
  m_CompleteDelegate = complete ? *complete : HttpDelegate();
  m_TimeOut = timeOut;
  if (m_TimeOut > 0) curl_easy_setopt(m_EasyHandle, CURLOPT_TIMEOUT, static_cast<long>(m_TimeOut));
  SetProgressDelegate(progress);
  SetPostData(post);
  return true;
}

bool HttpRequest::SetupDownload(const std::string& url, const std::string& localFile, const HttpDelegate* complete,
                                int32_t timeOut, const HttpDelegate* progress) {
  m_Url = url;
  m_LocalFile = localFile;
  m_Tag = 0;
  // Made exclusively, so that a failure knows the path was free and leaves
  // it so; a file already there is appended to.
  m_File = std::fopen(m_LocalFile.c_str(), "wbx");
  if (m_File) {
    m_MadeFile = true;
  } else if (errno == EEXIST) {
    m_File = std::fopen(m_LocalFile.c_str(), "a+b");
  }
  if (!m_File) return false;
  if (std::fseek(m_File, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(m_File);
  if (size < 0) return false;
  m_ResumeFrom = size;

  if (!MakeEasyHandle()) return false;
  curl_easy_setopt(m_EasyHandle, CURLOPT_URL, m_Url.c_str());
  curl_easy_setopt(m_EasyHandle, CURLOPT_WRITEFUNCTION, &HttpRequest::WriteFileChunk);
  curl_easy_setopt(m_EasyHandle, CURLOPT_WRITEDATA, this);
  // An error page is no part of the file: a status of 400 or above fails the
  // transfer before any of its body is written (other statuses outside 2xx,
  // in PrepareFileForBody).
  curl_easy_setopt(m_EasyHandle, CURLOPT_FAILONERROR, 1L);
  if (m_ResumeFrom != 0) {
    const std::string range = Converter::Int642String(m_ResumeFrom) + "-";
    curl_easy_setopt(m_EasyHandle, CURLOPT_RANGE, range.c_str());  // libcurl copies it
  }
  m_CompleteDelegate = complete ? *complete : HttpDelegate();
  m_TimeOut = timeOut;
  if (m_TimeOut > 0) curl_easy_setopt(m_EasyHandle, CURLOPT_TIMEOUT, static_cast<long>(m_TimeOut));
  SetProgressDelegate(progress);
  return true;
}

void HttpRequest::SetProgressDelegate(const HttpDelegate* progress) {
  m_ProgressDelegate = progress ? *progress : HttpDelegate();
  if (!m_EasyHandle) return;
  if (m_ProgressDelegate.IsEmpty()) {
    curl_easy_setopt(m_EasyHandle, CURLOPT_NOPROGRESS, 1L);
    return;
  }
  curl_easy_setopt(m_EasyHandle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(m_EasyHandle, CURLOPT_XFERINFOFUNCTION, &TransferInfo);
  curl_easy_setopt(m_EasyHandle, CURLOPT_XFERINFODATA, this);
}

void HttpRequest::SetPostData(const std::string& post) {
  m_Post = post;
  if (!m_EasyHandle) return;
  if (m_Post.empty()) {
    curl_easy_setopt(m_EasyHandle, CURLOPT_POST, 0L);
    return;
  }
  curl_easy_setopt(m_EasyHandle, CURLOPT_POST, 1L);
  // The size is given, so a body with zero bytes in it goes whole rather
  // than up to its first zero. m_Post lives until the transfer has ended.
  curl_easy_setopt(m_EasyHandle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Post.size()));
  curl_easy_setopt(m_EasyHandle, CURLOPT_POSTFIELDS, m_Post.data());
}

size_t HttpRequest::AppendBody(char* data, size_t size, size_t count, void* request) {
  const size_t bytes = size * count;
  static_cast<HttpRequest*>(request)->m_Data.append(data, bytes);
  return bytes;
}

size_t HttpRequest::WriteFileChunk(char* data, size_t size, size_t count, void* request) {
  HttpRequest* self = static_cast<HttpRequest*>(request);
  const size_t bytes = size * count;
  if (!self->m_File) return 0;
  if (!self->m_BodyStarted) {
    self->m_BodyStarted = true;
    if (!self->PrepareFileForBody()) return 0;  // libcurl ends the transfer with a write error
  }
  // Every byte of the answer is the file's, whatever it begins with (a
  // manual or a news page is HTML): an error page never gets here, since a
  // status outside 2xx fails the transfer before its body, and libcurl
  // skips the body of a redirect it follows.
  const size_t written = std::fwrite(data, 1, bytes, self->m_File);
  // The chunk is on disk only once flushed: one the system refuses (a full
  // disk) fails the transfer rather than completing a file that lacks it.
  if (std::fflush(self->m_File) != 0) return 0;
  if (written != 0 && self->m_RestartFile.empty()) self->m_WroteFile = true;
  return written;
}

bool HttpRequest::PrepareFileForBody() {
  if (!m_EasyHandle) return true;
  // Another scheme's codes (FTP's) say nothing of what its body is.
  const bool http = IsHttpTransfer(m_EasyHandle);
  long status = 0;
  curl_easy_getinfo(m_EasyHandle, CURLINFO_RESPONSE_CODE, &status);
  if (http && !IsSuccess(status)) {
    // A redirect libcurl could not follow (no Location) or any other answer
    // that is not the file: its page stays out of the file.
    m_NotTheFile = true;
    return false;
  }
  if (m_ResumeFrom == 0) return true;
  // The server ignored the range and sends the whole file from its start.
  if (http && status == kStatusOk) return StartRestart();
  if (status != kStatusPartialContent) return true;
  curl_header* header = nullptr;
  if (curl_easy_header(m_EasyHandle, kContentRange, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header ||
      !header->value)
    return false;
  int64_t first = 0;
  return ParseContentRangeStart(header->value, std::strlen(header->value), first) && first == m_ResumeFrom;
}

bool HttpRequest::ParseContentRangeStart(const char* value, size_t length, int64_t& first) {
  size_t i = 0;
  while (i < length && IsBlank(value[i])) ++i;
  const size_t unitLength = sizeof(kBytesUnit) - 1;
  if (length - i < unitLength || std::memcmp(value + i, kBytesUnit, unitLength) != 0) return false;
  i += unitLength;
  if (i >= length || !IsBlank(value[i])) return false;
  while (i < length && IsBlank(value[i])) ++i;
  // first-last/total, each a decimal number (total may be "*").
  int64_t numbers[2] = {0, 0};
  for (int n = 0; n < 2; ++n) {
    const size_t start = i;
    while (i < length && IsDigit(value[i])) {
      if (numbers[n] > (INT64_MAX - 9) / 10) return false;
      numbers[n] = numbers[n] * 10 + (value[i] - '0');
      ++i;
    }
    if (i == start || i >= length || value[i] != (n == 0 ? '-' : '/')) return false;
    ++i;
  }
  if (numbers[1] < numbers[0]) return false;
  first = numbers[0];
  return true;
}

void HttpRequest::ReadStatus() {
  if (!m_EasyHandle) return;
  long status = 0;
  if (curl_easy_getinfo(m_EasyHandle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return;
  // Three digits on the wire; anything else is no status.
  m_StatusCode = status >= 0 && status <= 999 ? int32_t(status) : 0;
}

void HttpRequest::OnProgress(double downloadTotal, double downloadNow, double uploadTotal, double uploadNow) {
  ReadStatus();
  m_DownloadProgress = downloadTotal != 0.0 ? downloadNow / downloadTotal : 0.0;
  m_DownloadTotal = downloadTotal;
  m_UploadProgress = uploadTotal != 0.0 ? uploadNow / uploadTotal : 0.0;
  m_UploadTotal = uploadTotal;
  // A copy: the handler may clear the request's delegates.
  const HttpDelegate progress = m_ProgressDelegate;
  progress(this);
}

bool HttpRequest::StartRestart() {
  // The part on disk stays until the whole answer has come: a restart cut
  // short leaves the file as it was. The sibling lives in the same folder,
  // so that putting it in place is a rename.
  std::vector<char> name(m_LocalFile.begin(), m_LocalFile.end());
  for (const char c : std::string(".part-XXXXXX")) name.push_back(c);
  name.push_back('\0');
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) return false;
  m_RestartFile = name.data();
  // The file that replaces the part keeps the part's permissions.
  struct stat held;
  if (::fstat(::fileno(m_File), &held) == 0) ::fchmod(descriptor, held.st_mode & 07777);
  FILE* sibling = ::fdopen(descriptor, "wb");
  if (!sibling) {
    ::close(descriptor);
    return false;
  }
  CloseFile();
  m_File = sibling;
  m_ResumeFrom = 0;
  return true;
}

bool HttpRequest::Conclude() {
  if (!m_LocalFile.empty()) {
    if (m_ErrorCode == CURLE_OK && !m_BodyStarted && m_File) {
      // An answer without a body: the file (or, for a whole-file answer to a
      // range request, its empty replacement) if it is one.
      m_BodyStarted = true;
      if (!PrepareFileForBody()) m_ErrorCode = m_NotTheFile ? CURLE_HTTP_RETURNED_ERROR : CURLE_WRITE_ERROR;
    }
    // The write function refused the answer's body as no part of the file.
    if (m_NotTheFile) m_ErrorCode = CURLE_HTTP_RETURNED_ERROR;
    if (m_ErrorCode == CURLE_OK) {
      const bool closed = !m_File || std::fclose(m_File) == 0;
      m_File = nullptr;
      bool placed = closed;
      if (!m_RestartFile.empty())
        placed = closed && std::rename(m_RestartFile.c_str(), m_LocalFile.c_str()) == 0;
      if (placed) {
        // The file is whole and in place: nothing of it is taken back.
        m_RestartFile.clear();
        m_MadeFile = false;
      } else {
        m_ErrorCode = CURLE_WRITE_ERROR;
      }
    }
    if (m_ErrorCode != CURLE_OK) Abandon();
  }
  return m_ErrorCode == CURLE_OK;
}

void HttpRequest::Complete() {
  CloseFile();
  const HttpDelegate complete = m_CompleteDelegate;
  complete(this);
}

void HttpRequest::Abandon() {
  CloseFile();
  if (!m_RestartFile.empty()) {
    std::remove(m_RestartFile.c_str());
    m_RestartFile.clear();
  }
  // Only the file this run made, and only while it holds nothing: bytes of
  // the file that came are kept for the send that resumes it.
  if (m_MadeFile && !m_WroteFile) std::remove(m_LocalFile.c_str());
  m_MadeFile = false;
}

void HttpRequest::Detach() {
  m_CompleteDelegate.Clear();
  m_ProgressDelegate.Clear();
}

void HttpRequest::CloseFile() {
  if (!m_File) return;
  std::fclose(m_File);
  m_File = nullptr;
}

// --- HttpScriptRequest -----------------------------------------------------

bool HttpScriptRequest::Setup(const std::string& url, int32_t timeOut, const std::string& post,
                              const std::string& completeHandler, const std::string& progressHandler) {
  if (!HttpRequest::Setup(url, nullptr, timeOut, post, nullptr)) return false;
  SetHandlers(completeHandler, progressHandler);
  return true;
}

bool HttpScriptRequest::SetupDownload(const std::string& url, const std::string& localFile, int32_t timeOut,
                                      const std::string& completeHandler, const std::string& progressHandler) {
  if (!HttpRequest::SetupDownload(url, localFile, nullptr, timeOut, nullptr)) return false;
  SetHandlers(completeHandler, progressHandler);
  return true;
}

void HttpScriptRequest::SetHandlers(const std::string& completeHandler, const std::string& progressHandler) {
  m_CompleteHandler = completeHandler;
  m_ProgressHandler = progressHandler;
  if (!m_CompleteHandler.empty()) m_CompleteDelegate.Bind(this, &HttpScriptRequest::OnComplete);
  if (!m_ProgressHandler.empty()) {
    const HttpDelegate progress(this, &HttpScriptRequest::OnProgressScript);
    SetProgressDelegate(&progress);
  }
}

void HttpScriptRequest::OnComplete(HttpRequest* request) { CallRequestHandler(m_CompleteHandler, request); }

void HttpScriptRequest::OnProgressScript(HttpRequest* request) { CallRequestHandler(m_ProgressHandler, request); }

// --- CurlManager -----------------------------------------------------------

CurlManager::CurlManager() {
  curl_global_init(CURL_GLOBAL_ALL);
  m_MultiHandle = curl_multi_init();
}

CurlManager::~CurlManager() {
  Reset();
  DeleteRetired();
  if (m_MultiHandle) curl_multi_cleanup(m_MultiHandle);
  curl_global_cleanup();
}

bool CurlManager::Add(HttpRequest* request) {
  CURL* easy = request->GetEasyHandle();
  if (!m_MultiHandle || !easy) {
    delete request;
    return false;
  }
  if (m_InPerform) {
    m_Unadded.push_back(request);
  } else if (curl_multi_add_handle(m_MultiHandle, easy) != CURLM_OK) {
    delete request;
    return false;
  }
  m_Requests[easy] = request;
  return true;
}

bool CurlManager::Submit(HttpRequest* request, bool setUp) {
  if (setUp) return Add(request);
  delete request;
  return false;
}

bool CurlManager::SendHttpRequest(const std::string& url, const std::string& param, const HttpDelegate* complete,
                                  int32_t) {
  HttpRequest* request = new HttpRequest();
  return Submit(request, request->Setup(url + URLEscape(param), complete, kDefaultTimeOut, "", nullptr));
}

bool CurlManager::SendHttpRequest(const std::string& url, const std::string& param, const HttpDelegate* complete,
                                  int32_t timeOut, int32_t) {
  HttpRequest* request = new HttpRequest();
  return Submit(request, request->Setup(url + URLEscape(param), complete, timeOut, "", nullptr));
}

bool CurlManager::SendHttpRequest(const std::string& url, const std::string& param, const HttpDelegate* complete,
                                  const std::string& post, int32_t) {
  HttpRequest* request = new HttpRequest();
  return Submit(request, request->Setup(url + URLEscape(param), complete, kDefaultTimeOut, post, nullptr));
}

bool CurlManager::SendHttpRequest(const std::string& url, const std::string& param, const HttpDelegate* complete,
                                  int32_t timeOut, const std::string& post, const HttpDelegate* progress, int32_t) {
  HttpRequest* request = new HttpRequest();
  return Submit(request, request->Setup(url + URLEscape(param), complete, timeOut, post, progress));
}

bool CurlManager::SendHttpScriptRequest(const std::string& url, const std::string& param, const std::string& handler,
                                        int32_t) {
  HttpScriptRequest* request = new HttpScriptRequest();
  return Submit(request, request->Setup(url + URLEscape(param), kDefaultTimeOut, "", handler, ""));
}

bool CurlManager::SendHttpScriptRequest(const std::string& url, const std::string& param, const std::string& handler,
                                        int32_t timeOut, int32_t) {
  HttpScriptRequest* request = new HttpScriptRequest();
  return Submit(request, request->Setup(url + URLEscape(param), timeOut, "", handler, ""));
}

bool CurlManager::SendHttpScriptRequest(const std::string& url, const std::string& param, const std::string& handler,
                                        const std::string& post, int32_t) {
  HttpScriptRequest* request = new HttpScriptRequest();
  return Submit(request, request->Setup(url + URLEscape(param), kDefaultTimeOut, post, handler, ""));
}

bool CurlManager::SendHttpScriptRequest(const std::string& url, const std::string& param, const std::string& handler,
                                        int32_t timeOut, const std::string& post,
                                        const std::string& progressHandler, int32_t) {
  HttpScriptRequest* request = new HttpScriptRequest();
  return Submit(request, request->Setup(url + URLEscape(param), timeOut, post, handler, progressHandler));
}

bool CurlManager::SendHttpDownloadFile(const std::string& url, const std::string& localFile,
                                       const HttpDelegate* complete, int32_t) {
  HttpRequest* request = new HttpRequest();
  return Submit(request, request->SetupDownload(url, localFile, complete, kDefaultTimeOut, nullptr));
}

bool CurlManager::SendHttpDownloadFile(const std::string& url, const std::string& localFile,
                                       const HttpDelegate* complete, int32_t timeOut, int32_t) {
  HttpRequest* request = new HttpRequest();
  return Submit(request, request->SetupDownload(url, localFile, complete, timeOut, nullptr));
}

bool CurlManager::SendHttpDownloadFile(const std::string& url, const std::string& localFile,
                                       const HttpDelegate* complete, int32_t timeOut, const HttpDelegate* progress,
                                       int32_t) {
  HttpRequest* request = new HttpRequest();
  return Submit(request, request->SetupDownload(url, localFile, complete, timeOut, progress));
}

bool CurlManager::SendHttpScriptDownloadFile(const std::string& url, const std::string& localFile,
                                             const std::string& handler, int32_t) {
  HttpScriptRequest* request = new HttpScriptRequest();
  return Submit(request, request->SetupDownload(url, localFile, kDefaultTimeOut, handler, ""));
}

bool CurlManager::SendHttpScriptDownloadFile(const std::string& url, const std::string& localFile,
                                             const std::string& handler, int32_t timeOut, int32_t) {
  HttpScriptRequest* request = new HttpScriptRequest();
  return Submit(request, request->SetupDownload(url, localFile, timeOut, handler, ""));
}

bool CurlManager::SendHttpScriptDownloadFile(const std::string& url, const std::string& localFile,
                                             const std::string& handler, int32_t timeOut,
                                             const std::string& progressHandler, int32_t) {
  HttpScriptRequest* request = new HttpScriptRequest();
  return Submit(request, request->SetupDownload(url, localFile, timeOut, handler, progressHandler));
}

void CurlManager::SetHttpRequestErrorHandler(const HttpDelegate* handler) {
  m_ErrorDelegate = handler ? *handler : HttpDelegate();
}

void CurlManager::SetHttpScriptRequestErrorHandler(const std::string& handler) {
  if (handler == m_ErrorHandler) return;
  m_ErrorHandler = handler;
  m_ErrorDelegate.Bind(this, &CurlManager::OnScriptError);
}

void CurlManager::OnScriptError(HttpRequest* request) { CallRequestHandler(m_ErrorHandler, request); }

void CurlManager::Reset() {
  m_Unadded.clear();
  for (auto& entry : m_Requests) {
    entry.second->Detach();
    m_Retired.push_back(entry.second);
  }
  m_Requests.clear();
  // During an update, libcurl or the update's own list may still hold these
  // requests: they go when it ends.
  if (!m_Updating) DeleteRetired();
}

void CurlManager::DeleteRetired() {
  // A handler of one of them can no longer run, so nothing is added meanwhile.
  for (HttpRequest* request : m_Retired) {
    if (m_MultiHandle) curl_multi_remove_handle(m_MultiHandle, request->GetEasyHandle());
    delete request;
  }
  m_Retired.clear();
}

void CurlManager::Update() {
  if (m_Updating || !m_MultiHandle) return;
  m_Updating = true;

  int running = 0;
  m_InPerform = true;
  curl_multi_perform(m_MultiHandle, &running);
  m_InPerform = false;
  // Sent by progress handlers during the perform; a reset there has emptied
  // the list.
  for (HttpRequest* request : m_Unadded) {
    if (curl_multi_add_handle(m_MultiHandle, request->GetEasyHandle()) == CURLM_OK) continue;
    m_Requests.erase(request->GetEasyHandle());
    request->Detach();
    m_Retired.push_back(request);
  }
  m_Unadded.clear();

  // The ended transfers are read out first: a handler that resets the
  // manager or sends new requests changes the multi handle's queue.
  struct Ended {
    CURL* easy;
    CURLcode result;
  };
  std::vector<Ended> ended;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(m_MultiHandle, &left)) {
    if (message->msg == CURLMSG_DONE) ended.push_back({message->easy_handle, message->data.result});
  }

  for (const Ended& done : ended) {
    // Requests are deleted only when the update ends, so a handle found
    // here is the request of this message, never a new one at its address.
    auto it = m_Requests.find(done.easy);
    if (it == m_Requests.end()) continue;
    HttpRequest* request = it->second;
    request->m_ErrorCode = static_cast<int32_t>(done.result);
    request->ReadStatus();
    if (request->Conclude()) {
      request->Complete();
    } else {
      const HttpDelegate onError = m_ErrorDelegate;
      onError(request);
    }
    // A reset from the handler has retired it already.
    it = m_Requests.find(done.easy);
    if (it != m_Requests.end() && it->second == request) {
      m_Requests.erase(it);
      m_Retired.push_back(request);
    }
  }

  m_Updating = false;
  DeleteRetired();
}

std::string CurlManager::URLEscape(const std::string& text) {
  static const char kHexDigits[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size() * 3);
  for (unsigned char c : text) {
    const bool kept = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '~' ||
                      c == '!' || c == '*' || c == '(' || c == ')' || c == '\'';
    if (kept) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHexDigits[c >> 4];
      escaped += kHexDigits[c & 0x0F];
    }
  }
  return escaped;
}

}  // namespace Corvane
