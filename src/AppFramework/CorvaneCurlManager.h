// HTTP requests and downloads over libcurl's multi interface, answered to
// their handlers on the main thread.
//
// A send operation sets a request up, adds its transfer to the manager's
// multi handle and returns at once; the framework calls Update once per
// frame, which lets libcurl do what is ready without blocking and hands every
// ended transfer to its completion handler (success) or to the manager's
// error handler (failure), then deletes the request. Text requests keep the
// body in memory; downloads append to a local file and resume a partial one
// with a byte range. Both follow redirects (http and https only, a few hops)
// to the final answer, whose status and body alone they report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CorvaneDelegate.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

// libcurl's easy and multi handles, declared as curl.h declares them so
// that this header does not pull libcurl into every file of the framework.
typedef void CURL;
typedef void CURLM;

namespace Corvane {

class HttpRequest;
using HttpDelegate = SingleDelegate<void(HttpRequest*)>;

// One transfer. Scripts see the m_ fields, read-only, while a handler runs;
// the manager deletes the request once its handlers have returned. An HTTP
// error status is an answer like any other: a text request that got one
// completes, and m_StatusCode tells it.
class HttpRequest : public MemoryObject {
 public:
  HttpRequest() = default;
  // Closes a download file still open and cleans up the easy handle (the
  // manager has taken it out of the multi handle before).
  ~HttpRequest() override;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // A text request: the body collects in m_Data. An empty `post` is a GET.
  // A time-out of 0 or less sets no total limit. Null delegates are none.
  bool Setup(const std::string& url, const HttpDelegate* complete, int32_t timeOut, const std::string& post,
             const HttpDelegate* progress);
  // A download appended to `localFile` (opened, or made, at once: false when
  // it cannot be). A file that already holds n bytes asks for the range
  // from byte n on. Only a 2xx answer's body is the file: any other final
  // status fails the transfer before its body is written.
  bool SetupDownload(const std::string& url, const std::string& localFile, const HttpDelegate* complete,
                     int32_t timeOut, const HttpDelegate* progress);
  void SetProgressDelegate(const HttpDelegate* progress);
  void SetPostData(const std::string& post);

  // libcurl's write function of text requests: every byte goes to m_Data.
  static size_t AppendBody(char* data, size_t size, size_t count, void* request);
  // libcurl's write function of downloads: every chunk goes to the file,
  // whatever its bytes. The first chunk of a resumed download sends the
  // rest to a fresh sibling of the file when the server sent the whole file
  // (200), which replaces the file once complete, and stops the transfer
  // when it sent another range. A chunk that does not reach the disk whole
  // ends the transfer as failed.
  static size_t WriteFileChunk(char* data, size_t size, size_t count, void* request);
  // Progress as fractions and totals, then the progress delegate.
  void OnProgress(double downloadTotal, double downloadNow, double uploadTotal, double uploadNow);

  // The first byte of a "Content-Range: bytes first-last/total" value;
  // false for any other text.
  static bool ParseContentRangeStart(const char* value, size_t length, int64_t& first);

  // Called by the manager when libcurl has ended the transfer, with
  // m_ErrorCode and m_StatusCode read: settles the download's file and
  // answers whether the transfer succeeded. A download whose final answer
  // is no file fails with CURLE_HTTP_RETURNED_ERROR; a file that cannot be
  // put in place, with CURLE_WRITE_ERROR. A failed download leaves the disk
  // as it found it, but for the bytes of the file that came (kept for a
  // resume).
  bool Conclude();
  // The completion delegate, after a Conclude that succeeded.
  void Complete();
  // The manager retires a request that a reset removed while libcurl still
  // holds it: from then on no handler of it runs.
  void Detach();

  // Takes the answer's status from libcurl into m_StatusCode.
  void ReadStatus();

  CURL* GetEasyHandle() const { return m_EasyHandle; }
  int32_t GetTimeOut() const { return m_TimeOut; }
  int64_t GetResumeFrom() const { return m_ResumeFrom; }

 protected:
  HttpDelegate m_CompleteDelegate;
  HttpDelegate m_ProgressDelegate;

 private:
  bool MakeEasyHandle();
  // Once per download, before its first byte is written (or at its end when
  // no byte came): false when the answer is not the file (a status outside
  // 2xx) or is a range other than the one asked for; a whole-file answer to
  // a range request goes to a sibling (StartRestart).
  bool PrepareFileForBody();
  bool StartRestart();
  // Closes the file and takes back what this run added to the disk without
  // a byte of the file in it: the sibling of a restart, and the file at the
  // path when this run made it and wrote nothing.
  void Abandon();
  void CloseFile();

  CURL* m_EasyHandle = nullptr;
  FILE* m_File = nullptr;

 public:
  std::string m_Url;
  std::string m_Post;
  std::string m_LocalFile;
  // libcurl's result of the ended transfer: 0 when an answer came, whatever
  // its status; for a download, 0 only when the answer was the file (22 for
  // a final status outside 2xx).
  int32_t m_ErrorCode = 0;
  // The HTTP status of the answer (200, 404, 500...) once its head came,
  // the final one's after redirects; 0 while none came, and in the error
  // handler of a transfer no server answered.
  int32_t m_StatusCode = 0;

 private:
  int32_t m_TimeOut = 0;

 public:
  int32_t m_Tag = 0;
  std::string m_Data;
  double m_DownloadProgress = 0.0;
  double m_DownloadTotal = 0.0;
  double m_UploadProgress = 0.0;
  double m_UploadTotal = 0.0;

 private:
  int64_t m_ResumeFrom = 0;
  bool m_BodyStarted = false;
  // The path was free and this download made the file there.
  bool m_MadeFile = false;
  // A byte of the answer reached the file at the path.
  bool m_WroteFile = false;
  // The answer's body was refused as no part of the file.
  bool m_NotTheFile = false;
  // The sibling a whole-file answer to a range request is written to.
  std::string m_RestartFile;
};

// A request whose handlers are script functions named by text.
class HttpScriptRequest : public HttpRequest {
 public:
  bool Setup(const std::string& url, int32_t timeOut, const std::string& post, const std::string& completeHandler,
             const std::string& progressHandler);
  bool SetupDownload(const std::string& url, const std::string& localFile, int32_t timeOut,
                     const std::string& completeHandler, const std::string& progressHandler);

  void OnComplete(HttpRequest* request);
  void OnProgressScript(HttpRequest* request);

  const std::string& GetCompleteHandler() const { return m_CompleteHandler; }
  const std::string& GetProgressHandler() const { return m_ProgressHandler; }

 private:
  void SetHandlers(const std::string& completeHandler, const std::string& progressHandler);

  std::string m_CompleteHandler;
  std::string m_ProgressHandler;
};

class CurlManager : public Singleton<CurlManager>, public MemoryObject {
 public:
  // Seconds to connect, for text requests; scripts read a copy.
  static constexpr int32_t ms_ConnectionTimeOut = 2;
  // Total seconds of the send forms that take no time-out.
  static constexpr int32_t kDefaultTimeOut = 3;

  CurlManager();
  // Deletes every pending request.
  ~CurlManager() override;
  CurlManager(const CurlManager&) = delete;
  CurlManager& operator=(const CurlManager&) = delete;

  // Every send returns true when the transfer was set up and added. The
  // last int has no effect. Text requests go to url + URLEscape(param).
  bool SendHttpRequest(const std::string& url, const std::string& param, const HttpDelegate* complete, int32_t);
  bool SendHttpRequest(const std::string& url, const std::string& param, const HttpDelegate* complete,
                       int32_t timeOut, int32_t);
  bool SendHttpRequest(const std::string& url, const std::string& param, const HttpDelegate* complete,
                       const std::string& post, int32_t);
  bool SendHttpRequest(const std::string& url, const std::string& param, const HttpDelegate* complete,
                       int32_t timeOut, const std::string& post, const HttpDelegate* progress, int32_t);

  bool SendHttpScriptRequest(const std::string& url, const std::string& param, const std::string& handler, int32_t);
  bool SendHttpScriptRequest(const std::string& url, const std::string& param, const std::string& handler,
                             int32_t timeOut, int32_t);
  bool SendHttpScriptRequest(const std::string& url, const std::string& param, const std::string& handler,
                             const std::string& post, int32_t);
  bool SendHttpScriptRequest(const std::string& url, const std::string& param, const std::string& handler,
                             int32_t timeOut, const std::string& post, const std::string& progressHandler,
                             int32_t);

  bool SendHttpDownloadFile(const std::string& url, const std::string& localFile, const HttpDelegate* complete,
                            int32_t);
  bool SendHttpDownloadFile(const std::string& url, const std::string& localFile, const HttpDelegate* complete,
                            int32_t timeOut, int32_t);
  bool SendHttpDownloadFile(const std::string& url, const std::string& localFile, const HttpDelegate* complete,
                            int32_t timeOut, const HttpDelegate* progress, int32_t);

  bool SendHttpScriptDownloadFile(const std::string& url, const std::string& localFile, const std::string& handler,
                                  int32_t);
  bool SendHttpScriptDownloadFile(const std::string& url, const std::string& localFile, const std::string& handler,
                                  int32_t timeOut, int32_t);
  bool SendHttpScriptDownloadFile(const std::string& url, const std::string& localFile, const std::string& handler,
                                  int32_t timeOut, const std::string& progressHandler, int32_t);

  // Null empties the error delegate.
  void SetHttpRequestErrorHandler(const HttpDelegate* handler);
  // A name other than the stored one is stored and becomes the error
  // handler; the same name again changes nothing.
  void SetHttpScriptRequestErrorHandler(const std::string& handler);

  // Deletes every pending request, ending its transfer; the error handler
  // stays. From a handler during Update the requests are only retired: they
  // go when the update ends.
  void Reset();

  // Once per frame: progress without blocking, then the handlers of every
  // ended transfer, in the order libcurl reports them.
  void Update();

  // Letters, digits and ~ ! * ( ) ' stay; every other byte becomes "%" and
  // two lower-case hexadecimal digits.
  static std::string URLEscape(const std::string& text);

  size_t GetRequestCount() const { return m_Requests.size(); }

 private:
  // Takes the set-up request over: into the table and onto the multi
  // handle (after the running perform when a progress handler sends).
  bool Add(HttpRequest* request);
  // Add when the set-up succeeded, else deletes the request.
  bool Submit(HttpRequest* request, bool setUp);
  void OnScriptError(HttpRequest* request);
  void DeleteRetired();

  CURLM* m_MultiHandle = nullptr;
  std::map<CURL*, HttpRequest*> m_Requests;
  HttpDelegate m_ErrorDelegate;
  std::string m_ErrorHandler;

  bool m_Updating = false;
  bool m_InPerform = false;  // inside curl_multi_perform, where libcurl refuses new handles
  std::vector<HttpRequest*> m_Unadded;
  std::vector<HttpRequest*> m_Retired;
};

}  // namespace Corvane
