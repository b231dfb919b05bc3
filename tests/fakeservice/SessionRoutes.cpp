// Login, captcha (its id and its picture), user information, logout, the
// session check, terminal registration and the terminal list.
#include <algorithm>
#include <string>

#include "fakeservice/FakeService.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

// The account's values in the order the client's login scanner reads them.
std::string userXml(const Account& account) {
    // The codes are single chars, so std::string(1, c) turns each into one-character text: '1' is
    // written as "1", where std::to_string would write its character number, 49. The literal
    // values below are the same for every account.
    std::string xml = "<user>\n";
    appendElement(xml, "account_id", account.accountId);
    appendElement(xml, "login_id", account.loginId);
    appendElement(xml, "nickname", account.nickname);
    appendElement(xml, "email", account.email);
    appendElement(xml, "registration", std::string(1, account.registration));
    appendElement(xml, "authority", std::string(1, account.authority));
    appendElement(xml, "user_status", "1");
    appendElement(xml, "plan", std::string(1, account.plan));
    appendElement(xml, "ZAR_type", "1");
    appendElement(xml, "function_group", "1");
    appendElement(xml, "office_license", "0");
    appendElement(xml, "security_folder_access", std::string(1, account.securityFolderAccess));
    appendElement(xml, "oem_enterprise_code", "");
    appendElement(xml, "service_identifier", "tenmori");
    appendElement(xml, "mynumber_auth", std::string(1, account.myNumberAuth));
    xml += "</user>\n";
    return xml;
}

// The captcha is checked only when the form carries an image_id; without one the login goes
// straight to the password. The captcha comes first and is used up either way, so a wrong password
// after a right captcha still costs the client that captcha, and the next try with an image_id
// needs a new one.
void login(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const httplib::Params form = formOf(request);
    if (form.count("image_id") != 0) {
        // A captcha answers one attempt; a wrong or unknown one is refused with 40.
        auto& captchas = context.state().captchas;
        const auto it = captchas.find(valueOf(form, "image_id"));
        // Decided before the erase, which invalidates the iterator. An unknown id stops at the
        // first test and counts as not solved.
        const bool solved = it != captchas.end() && it->second == valueOf(form, "image_authentication");
        if (it != captchas.end()) captchas.erase(it);
        if (!solved) {
            setServiceError(response, 401, 40);
            return;
        }
    }
    Account* account = context.state().findAccountByLoginId(valueOf(form, "login_id"));
    // An unknown login id and a wrong password get the same answer, so the client cannot tell them
    // apart.
    if (account == nullptr || account->password != valueOf(form, "password")) {
        setServiceError(response, 401, 39);
        return;
    }
    // The session id travels in this header, not in the body; logout reads it back from the
    // request header of the same name.
    response.set_header("X-QVD-Session-id", context.state().openSession(account->accountId));
    sendXml(response, userXml(*account));
}

// The expected text is copied under the new id when the captcha is issued, so changing captchaText
// later affects only captchas issued after that.
void imageId(const httplib::Request&, httplib::Response& response, RouteContext& context) {
    const std::string id = context.state().makeId("I");
    context.state().captchas[id] = context.state().captchaText;
    std::string xml;
    appendElement(xml, "image_id", id);
    appendElement(xml, "captcha", context.service().baseUrl() + "/captcha/" + id + ".png");
    sendXml(response, xml);
}

// Looking the picture up does not use the captcha up: it can be fetched repeatedly until a login
// names its id, and answers 404 from then on.
void captchaImage(const httplib::Request&, httplib::Response& response, RouteContext& context) {
    const auto& captchas = context.state().captchas;
    const auto it = captchas.find(context.capture(1));
    if (it == captchas.end()) {
        response.status = 404;
        return;
    }
    response.set_content(captchaPng(it->second), "image/png");
}

void userInfo(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = requireAccount(request, response, context);
    if (account != nullptr) sendXml(response, userXml(*account));
}

void logout(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (context.requireSession(request, response) == nullptr) return;
    // Closes just the session this request came with; the account's other sessions stay open.
    context.state().closeSession(request.get_header_value("X-QVD-Session-id"));
    sendXml(response, "");
}

void checkLogin(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    if (requireAccount(request, response, context) != nullptr) sendXml(response, "");
}

void authTerminal(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    ServiceState& state = context.state();
    // The key is looked up but not removed, so one issued key can register several terminals, each
    // with its own ids.
    if (state.terminalKeys.count(valueOf(formOf(request), "terminal_key")) == 0) {
        setServiceError(response, 409, 66);
        return;
    }
    Terminal terminal;
    terminal.terminalId = state.makeId("T");
    terminal.name = "terminal " + terminal.terminalId;
    terminal.accountId = account->accountId;
    // The tail is the same for every terminal; only the made part in front tells two auth ids
    // apart.
    terminal.authId = state.makeId("TA") + "0123456789abcdef0123";
    state.terminals.push_back(terminal);
    std::string xml;
    appendElement(xml, "terminal_auth_id", terminal.authId);
    sendXml(response, xml);
}

void terminalList(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    const Account* account = context.requireSession(request, response);
    if (account == nullptr) return;
    // Filtered before paging, so offset, limit and total refer to this account's terminals only.
    // The pointers lead into the state's vector and hold only while nothing is added to or removed
    // from it.
    std::vector<const Terminal*> mine;
    for (const Terminal& terminal : context.state().terminals) {
        if (terminal.accountId == account->accountId) mine.push_back(&terminal);
    }
    // An offset past the end becomes the size and gives an empty page. With 5 terminals, offset 3
    // and limit 10, end is min(5, 13) = 5, so count is 2 and total 5. A limit of 0 means
    // everything from the offset on.
    const auto offset = std::min(static_cast<size_t>(numberOf(request.get_param_value("offset"))), mine.size());
    const auto limit = static_cast<size_t>(numberOf(request.get_param_value("limit")));
    const size_t end = limit == 0 ? mine.size() : std::min(mine.size(), offset + limit);
    std::string xml =
        "<terminals count=\"" + std::to_string(end - offset) + "\" total=\"" + std::to_string(mine.size()) + "\">\n";
    for (size_t i = offset; i < end; ++i) {
        xml += "<terminal>\n";
        appendElement(xml, "terminal_id", mine[i]->terminalId);
        appendElement(xml, "terminal_name", mine[i]->name);
        appendElement(xml, "login_id", account->loginId);
        xml += "</terminal>\n";
    }
    xml += "</terminals>\n";
    sendXml(response, xml);
}

}  // namespace

void registerSessionRoutes(FakeService& service) {
    service.route("POST", "/service/qvd/image_auth/login", login);
    service.route("GET", "/service/qvd/image_auth/image_id", imageId);
    // The group is the image id that captchaImage reads as capture 1; the path must stay in step
    // with the URL imageId builds.
    service.route("GET", "/captcha/([^/]+)\\.png", captchaImage);
    service.route("GET", "/service/qvd", userInfo);
    service.route("DELETE", "/service/qvd/login", logout);
    service.route("GET", "/service/qvd/login", checkLogin);
    service.route("POST", "/service/qvd/terminal", authTerminal);
    service.route("GET", "/service/qvd/terminal/list", terminalList);
}

}  // namespace tenmori::fake
