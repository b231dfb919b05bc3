// Acceptance of the terms of use and registration of the e-mail address.
#include <string>

#include "fakeservice/FakeService.h"
#include "fakeservice/RouteSupport.h"

namespace tenmori::fake {
namespace {

// Sets the flag whatever it was before, so accepting twice gives the same answer as accepting
// once.
void agreement(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    Account* account = requireAccount(request, response, context);
    if (account == nullptr) return;
    account->registration = '1';
    std::string xml;
    appendElement(xml, "nickname", account->nickname);
    appendElement(xml, "registration", "1");
    sendXml(response, xml);
}

void email(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    Account* account = requireAccount(request, response, context);
    if (account == nullptr) return;
    const std::string address = valueOf(formOf(request), "email");
    // The only demand on the form of the address is an '@' somewhere in it; without one the answer
    // is a plain 400 with no service code.
    if (address.find('@') == std::string::npos) {
        response.status = 400;
        return;
    }
    // The lookup must come before the assignment below, so that a refused address leaves the
    // account as it was.
    if (context.state().findAccountByEmail(address) != nullptr) {
        setServiceError(response, 409, 157);  // another account has it
        return;
    }
    account->email = address;
    std::string xml;
    appendElement(xml, "nickname", account->nickname);
    appendElement(xml, "email", account->email);
    sendXml(response, xml);
}

}  // namespace

// Both routes only take POST, as each of them changes the account.
void registerAgreementRoutes(FakeService& service) {
    service.route("POST", "/service/qvd/agreement", agreement);
    service.route("POST", "/service/qvd/email", email);
}

}  // namespace tenmori::fake
