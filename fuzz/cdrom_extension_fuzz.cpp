// The host's CD-ROM extension and drivers handed arbitrary registers and request blocks.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/host/cdrom/disc_changer.h"
#include "platform/host/cdrom/extension_service.h"
#include "platform/host/machine/address_space.h"

// Each 16 bytes of input drive one interrupt and one far call. No result is checked, so an input
// fails only by crashing, hanging or a sanitizer's report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host::Vga vga;
    host::AddressSpace memory(vga);
    using Folders = std::vector<std::filesystem::path>;
    // The extension is given pointers to the changers, so they are declared before it and outlive
    // it.
    host::DiscChanger first(Folders{"/one", "/two"}), second(Folders{"/three"});
    host::ExtensionService extension(memory);
    extension.attach(3, &first);
    extension.attach(5, &second, 2);

    // Two buffers of the program's own: a request block and a control block.
    uint8_t request[26] = {}, control[8] = {};
    const platform::FarAddress requestAddress = memory.addressOf(request, sizeof request);
    const platform::FarAddress controlAddress = memory.addressOf(control, sizeof control);
    // A rest shorter than 16 bytes is dropped.
    while (size >= 16) {
        std::memcpy(request, data, 16);
        std::memcpy(control, data + 8, sizeof control);
        // Point the transfer address at the control block now and then, or anywhere.
        if (data[15] & 1) {
            request[14] = static_cast<uint8_t>(controlAddress.offset + (data[14] & 3));
            // Bytes 16 and 17 lie past the 16 copied above, so later rounds do not reset them from
            // the input.
            request[16] = static_cast<uint8_t>(controlAddress.segment & 0xFF);
            request[17] = static_cast<uint8_t>(controlAddress.segment >> 8);
        }
        platform::InterruptRegisters registers = {};
        // The remainder keeps the function within 1500h to 1511h: a first byte of 37 gives 1501h.
        registers.ax = static_cast<uint16_t>(0x1500 | data[0] % 0x12);
        registers.cx = data[1] % 30;
        // Offset and segment are chosen by separate bits, so a real one can meet an arbitrary
        // other.
        registers.bx = (data[2] & 1) ? requestAddress.offset : static_cast<uint16_t>(data[3] << 8 | data[4]);
        registers.es = (data[2] & 2) ? requestAddress.segment : static_cast<uint16_t>(data[5] << 8 | data[6]);
        extension.interrupt(registers);
        // Three bits of byte 7 pick one of eight entry addresses: 21h gives 20h and 0C20h.
        const platform::FarAddress entry = {static_cast<uint16_t>((data[7] & 1) ? 0x20 : 0x30),
                                            static_cast<uint16_t>(0x0C00 + (data[7] & 0x30))};
        extension.farCall(entry, {registers.bx, registers.es});
        data += 16;
        size -= 16;
    }
    return 0;
}
