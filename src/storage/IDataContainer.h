#pragma once

namespace Tessory::Data {

// The file operations every saved data asset offers.
class IDataContainer {
public:
    virtual ~IDataContainer() = default;
    virtual void SaveData() = 0;
    virtual void LoadData() = 0;
    virtual void DeleteData() = 0;
};

} // namespace Tessory::Data
