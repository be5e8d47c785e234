/*
 * Stores the account id and token and moves them to and from the save file, using one field list
 * for both directions.
 */
#include "net/UserDataSO.h"

#include "platform/io/JsonFields.h"
#include "storage/SaveFiles.h"

namespace Tessory::Data {

void UserDataSO::SaveUserAuthData(int p_UserId, const std::string& p_AuthToken) {
    userId = p_UserId;
    userAuthToken = p_AuthToken;
    SaveData();
}

void UserDataSO::ResetData() {
    // The authenticated flag is left alone, since it describes the current run and is not among
    // the saved fields.
    userId = 0;
    userAuthToken.clear();
}

void UserDataSO::SaveData() {
    SaveFiles::SaveToFile(*this, false);
}

void UserDataSO::LoadData() {
    SaveFiles::LoadFromFile(*this);
}

void UserDataSO::DeleteData() {
    ResetData();
    SaveFiles::DeleteFile(*this, false);
}

nlohmann::ordered_json UserDataSO::WriteJson() const {
    return engine::JsonFields::Write(*this);
}

void UserDataSO::ReadJson(const nlohmann::ordered_json& p_json) {
    engine::JsonFields::Read(*this, p_json);
}

} // namespace Tessory::Data
