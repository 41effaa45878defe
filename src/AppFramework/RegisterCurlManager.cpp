/*
 * Exposes HTTP transfers to Lua: the request objects, whose fields scripts can read, and the
 * manager that sends requests and downloads files. Scripts get the manager from Instance and call
 * one of its send methods. Those come in two families, one taking HttpDelegate pointers and one,
 * with Script in the name, taking strings in the same places. Several C++ overloads share each of
 * these script names, so the signature is written out for each entry.
 */
#include "CorvaneCurlManager.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

// Text and Delegate only shorten the signatures below. Each signature must match a declared
// overload exactly, since it is what selects the function from the overloaded name; changing a
// parameter in the manager means changing it here too.
void RegisterCurlManager(lua_State* L) {
  using namespace Script;
  using Corvane::CurlManager;
  using Corvane::HttpDelegate;
  using Corvane::HttpRequest;
  using Corvane::HttpScriptRequest;
  using Text = const std::string&;
  using Delegate = const HttpDelegate*;
  // The fields are bound read-only, so a script can follow the progress, status and data of a
  // request but cannot assign to them here.
  Class<HttpRequest>(L, "HttpRequest")
      .ReadOnlyField("m_Url", &HttpRequest::m_Url)
      .ReadOnlyField("m_Post", &HttpRequest::m_Post)
      .ReadOnlyField("m_LocalFile", &HttpRequest::m_LocalFile)
      .ReadOnlyField("m_ErrorCode", &HttpRequest::m_ErrorCode)
      .ReadOnlyField("m_StatusCode", &HttpRequest::m_StatusCode)
      .ReadOnlyField("m_Tag", &HttpRequest::m_Tag)
      .ReadOnlyField("m_Data", &HttpRequest::m_Data)
      .ReadOnlyField("m_DownloadProgress", &HttpRequest::m_DownloadProgress)
      .ReadOnlyField("m_DownloadTotal", &HttpRequest::m_DownloadTotal)
      .ReadOnlyField("m_UploadProgress", &HttpRequest::m_UploadProgress)
      .ReadOnlyField("m_UploadTotal", &HttpRequest::m_UploadTotal);
  // Adds no entries of its own; it names HttpRequest as its base, which is registered just before
  // it.
  Class<HttpScriptRequest, HttpRequest>(L, "HttpScriptRequest");
  // The argument count alone does not settle which overload is meant: SendHttpRequest takes four,
  // five, five or seven arguments, and the two forms with five differ in the fourth, a number in
  // one and a string in the other. SendHttpScriptRequest follows the same pattern, while the
  // download methods take four, five or six and differ by count.
  Class<CurlManager>(L, "CurlManager")
      .Static("Instance", &CurlManager::Instance)
      .Method("Reset", &CurlManager::Reset)
      .Method<bool (CurlManager::*)(Text, Text, Delegate, int32_t)>("SendHttpRequest", &CurlManager::SendHttpRequest)
      .Method<bool (CurlManager::*)(Text, Text, Delegate, int32_t, int32_t)>("SendHttpRequest",
                                                                             &CurlManager::SendHttpRequest)
      .Method<bool (CurlManager::*)(Text, Text, Delegate, Text, int32_t)>("SendHttpRequest",
                                                                          &CurlManager::SendHttpRequest)
      .Method<bool (CurlManager::*)(Text, Text, Delegate, int32_t, Text, Delegate, int32_t)>(
          "SendHttpRequest", &CurlManager::SendHttpRequest)
      .Method<bool (CurlManager::*)(Text, Text, Text, int32_t)>("SendHttpScriptRequest",
                                                                &CurlManager::SendHttpScriptRequest)
      .Method<bool (CurlManager::*)(Text, Text, Text, int32_t, int32_t)>("SendHttpScriptRequest",
                                                                         &CurlManager::SendHttpScriptRequest)
      .Method<bool (CurlManager::*)(Text, Text, Text, Text, int32_t)>("SendHttpScriptRequest",
                                                                      &CurlManager::SendHttpScriptRequest)
      .Method<bool (CurlManager::*)(Text, Text, Text, int32_t, Text, Text, int32_t)>(
          "SendHttpScriptRequest", &CurlManager::SendHttpScriptRequest)
      .Method<bool (CurlManager::*)(Text, Text, Delegate, int32_t)>("SendHttpDownloadFile",
                                                                    &CurlManager::SendHttpDownloadFile)
      .Method<bool (CurlManager::*)(Text, Text, Delegate, int32_t, int32_t)>("SendHttpDownloadFile",
                                                                             &CurlManager::SendHttpDownloadFile)
      .Method<bool (CurlManager::*)(Text, Text, Delegate, int32_t, Delegate, int32_t)>(
          "SendHttpDownloadFile", &CurlManager::SendHttpDownloadFile)
      .Method<bool (CurlManager::*)(Text, Text, Text, int32_t)>("SendHttpScriptDownloadFile",
                                                                &CurlManager::SendHttpScriptDownloadFile)
      .Method<bool (CurlManager::*)(Text, Text, Text, int32_t, int32_t)>("SendHttpScriptDownloadFile",
                                                                         &CurlManager::SendHttpScriptDownloadFile)
      .Method<bool (CurlManager::*)(Text, Text, Text, int32_t, Text, int32_t)>(
          "SendHttpScriptDownloadFile", &CurlManager::SendHttpScriptDownloadFile)
      .Method("SetHttpRequestErrorHandler", &CurlManager::SetHttpRequestErrorHandler)
      .Method("SetHttpScriptRequestErrorHandler", &CurlManager::SetHttpScriptRequestErrorHandler)
      // A copy: a script that changes it changes no transfer.
      .StaticValue("ms_ConnectionTimeOut", CurlManager::ms_ConnectionTimeOut);
}

}  // namespace Glimmet
