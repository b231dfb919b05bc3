#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/Endpoint.h"
#include "protocol/HttpMessage.h"
#include "protocol/HttpStream.h"
#include "protocol/RequestHeaderInfo.h"
#include "protocol/RequestReport.h"
#include "protocol/ResponseHeaderInfo.h"

namespace tenmori {

class BinaryData;
class ClientData;
class ConnectSettings;
class ErrorInfo;
class FileList;
class LoginData;

// The client object of one API call: the shared connection settings and
// client data every request of the call is built from (both borrowed), the
// request pipeline and one member function per REST endpoint.
//
// Every endpoint runs one sequence (`callEndpoint`): build the URL on the
// service host of the connection's service type, fill and write the request
// headers, set the body, open the stream (proxy, TLS, read timeout), read the
// body, read the response headers, map the status and the service's error
// code to a result code, and on 200 hand the body to the endpoint.
class Transmission {
public:
    // Records the settings' service type for the request headers.
    Transmission(ConnectSettings* connectSettings, ClientData* clientData);
    ~Transmission();
    Transmission(const Transmission&) = delete;
    Transmission& operator=(const Transmission&) = delete;

    ConnectSettings* getConnectSettings() const { return connectSettings_; }
    ClientData* getClientData() const { return clientData_; }

    // Empty steps around each try of an API call; both return 0.
    int open(const char* apiPath, const char* method, const char* url);
    int close();

    // --- pipeline steps (0 or a result code; failures are reported once) ---

    // "https://" + the service host + `pathAndQuery`. 0 with a null URL when
    // the text is not a URL (making the request then fails with 1078); 9004.
    int urlCreateWithString(std::unique_ptr<RequestUrl>* url, const char* pathAndQuery, const char* apiPath,
                            const char* method, ErrorInfo* errorInfo = nullptr);
    // Writes the record and the fixed fields into the request, in order:
    // User-Agent, Content-Type, X-QVD-Company-id, X-QVD-Service-id,
    // X-QVD-Session-id, X-QVD-Terminal-auth-id, X-QVD-Autobackup-id,
    // X-QVD-File-Offset, X-QVD-File-Size, X-QVD-Filepart-Size. The X-QVD
    // fields go only to the configured service hosts. 9005 for a null
    // argument or a value with a line break.
    int setRequestHeaderFields(HttpRequestMessage* request, const RequestHeaderInfo* info);
    // Sets exactly `length` bytes as the body. 9005, 1082.
    int sendRequestData(HttpRequestMessage* request, const char* bytes, size_t length, const char* apiPath,
                        const char* method, const char* url);
    // Makes and opens the stream: proxy by the connection's proxy mode and
    // service type, TLS, the read timeout. 1079, 1080, 1084, 1086.
    int createReadStream(std::unique_ptr<HttpStream>* stream, const HttpRequestMessage* request,
                         int timeoutSeconds, const RequestLabel& label);
    // Waits for the response header (status known before the body). 1081 and the stream failures.
    int waitForResponse(HttpStream* stream, const RequestLabel& label);
    // One read pass of at most `maxBytes`; a zero byte is written behind the
    // bytes read (`destination` holds maxBytes + 1). 0 (count 0: end) or 1081.
    int readResponseData(HttpStream* stream, char* destination, size_t maxBytes, uint64_t* count,
                         int timeoutSeconds, const RequestLabel& label);
    // The whole body into *body. 0, 1081 (nothing of the body kept), 9004.
    int mallocReadResponseData(std::string* body, HttpStream* stream, int timeoutSeconds, const RequestLabel& label);
    // Fills `info` from the response; a 401 with error code 3 clears the
    // connection's account id. 9005, 9004.
    int getResponseHeaderFields(const ResponseMessage* response, ResponseHeaderInfo* info, const RequestLabel& label);
    // "dvo-zar-client/<version> (OKT varn; <system> <system version>; [<width>x<height>])". 9005 for a null buffer.
    int makeUserAgent(std::string* buffer);
    // The NFC form of `text`, percent-encoded, appended to *destination.
    static int getSendEncodedData(std::string* destination, const char* text);

    // --- the call sequence -----------------------------------------------------

    // Runs one request. 0 for a 200 response (its headers and body in
    // *reply, or the body given to the request's writer), else the pipeline
    // failure or the mapped status, reported in the request's shape.
    int callEndpoint(const EndpointRequest& request, EndpointReply* reply);

    // --- endpoints ---------------------------------------------------------------

    // Lists one folder ("" or null: the root) into `fileList`, every item
    // with the login's account id; the total count of the folder into
    // *totalCount (when given) and the list.
    int getFileList(FileList* fileList, int64_t* totalCount, const LoginData* loginData, const char* sessionId,
                    const char* folderId, const char* orderBy, const char* sortBy, int limit, int64_t offset,
                    const char* kind, const char* fromDateTime, const char* toDateTime, const char* fileTypes,
                    char filePlacementViewOnlyDisable, char ftpDisable, char syncRootDisable,
                    char syncStopDisable, char syncWithdrawalDisable, char syncPlanfreeDisable);

    // Fetches a complete https URL outside the REST interface into `data`,
    // or, without `data`, into the file `path` (written to a temporary file
    // beside it and renamed into place; a failure leaves `path` as it was).
    int getBinary(BinaryData* data, const char* path, const char* url);

private:
    void reportStatus(const EndpointRequest& request, int result, const ResponseHeaderInfo& header,
                      const char* url);
    void reportOwnStep(const EndpointRequest& request, int result, const char* url, int line);

    ConnectSettings* connectSettings_;
    ClientData* clientData_;
};

}  // namespace tenmori
