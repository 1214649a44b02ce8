#pragma once
/// The versioned frame of the settings file: header "GFS", then the version byte (0), then the table.

#include <array>
#include <cstdint>
#include <span>

#include "GameFramework/DataStruct/GameFrameworkSerializer.h"
#include "GameFramework/Setting/DefaultSetting.h"

namespace QEL {

/// The table is passed by pointer: reading fills the helper's own table in place.
class DefaultSettingSerializer : public GameFrameworkSerializer<DefaultSetting*>
{
public:
    static constexpr std::array<std::uint8_t, 3> Header{0x47, 0x46, 0x53};

protected:
    [[nodiscard]] std::span<const std::uint8_t> GetHeader() const override { return Header; }
};

} // namespace QEL
