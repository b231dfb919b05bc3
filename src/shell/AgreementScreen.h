#pragma once

namespace tenmori {

// What the application reads of the terms of use screen and the e-mail
// registration screen when one of them has closed: whether it ended well
// (the service accepted the terms, or registered the address). Anything else
// ends the session and the client.
class AgreementScreen {
public:
    virtual ~AgreementScreen();
    virtual bool getResult() const = 0;
};

}  // namespace tenmori
