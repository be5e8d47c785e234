#pragma once

#include <string>

#include "storage/IDataContainer.h"
#include "storage/ISaveFile.h"

namespace Tessory::Data {

// The anonymous account on the game server. Its file holds the access token, so the data
// manager writes it readable by the owner only.
class UserDataSO : public IDataContainer, public ISaveFile {
public:
    UserDataSO() { ResetData(); }

    int userId = 0;
    std::string userAuthToken;

    bool IsPlayerRegistered() const { return !userAuthToken.empty(); }
    // True once a user_auth response has arrived in this run; never set back.
    bool IsUserAuthed() const { return _isUserAuthed; }
    void SetIsUserAuthed(bool p_value) { _isUserAuthed = p_value; }

    void SaveUserAuthData(int p_UserId, const std::string& p_AuthToken);
    void SetAuthStatus() { _isUserAuthed = true; }

    void ResetData() override;
    void SaveData() override;
    void LoadData() override;
    void DeleteData() override;

    std::string TypeName() const override { return "UserDataSO"; }
    nlohmann::ordered_json WriteJson() const override;
    void ReadJson(const nlohmann::ordered_json& p_json) override;

    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("userId", p_self.userId);
        p_visit("userAuthToken", p_self.userAuthToken);
    }

private:
    bool _isUserAuthed = false;
};

} // namespace Tessory::Data
