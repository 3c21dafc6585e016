/*
 * Moves one number between a byte block and a 64-bit integer, choosing the stored width and
 * signedness at run time from the field's descriptor.
 */
#include "model/field_access.hpp"

namespace velmora {

std::int64_t readField(std::span<const std::uint8_t> block, const FieldInfo& info) {
    switch (info.Type) {
        case FieldType::U8: return le::read<std::uint8_t>(block, info.Offset);
        case FieldType::U16: return le::read<std::uint16_t>(block, info.Offset);
        // Four bytes of 0xFF come back as 4294967295 here but as -1 through the I32 case.
        case FieldType::U32: return le::read<std::uint32_t>(block, info.Offset);
        case FieldType::I32: return le::read<std::int32_t>(block, info.Offset);
    }
    return 0;
}

void writeField(std::span<std::uint8_t> block, const FieldInfo& info, std::int64_t value) {
    switch (info.Type) {
        // The cast keeps the low 8 bits, so 300 would be stored as 44.
        case FieldType::U8: le::write<std::uint8_t>(block, info.Offset, static_cast<std::uint8_t>(value)); break;
        case FieldType::U16: le::write<std::uint16_t>(block, info.Offset, static_cast<std::uint16_t>(value)); break;
        case FieldType::U32: le::write<std::uint32_t>(block, info.Offset, static_cast<std::uint32_t>(value)); break;
        case FieldType::I32: le::write<std::int32_t>(block, info.Offset, static_cast<std::int32_t>(value)); break;
    }
}

}  // namespace velmora
