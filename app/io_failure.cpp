#include "app/io_failure.h"

#include "common/bounded_text.h"
#include "common/number_text.h"
#include "display/display_setup.h"
#include "platform/platform.h"

void reportIoFailure(uint16_t code) {
    // The user gets the console back as the quit leaves it, not in the system's font.
    leaveDisplay();
    Text report;
    report.append(
        "Erreur d'entr\x82"
        "e/sortie ");
    report.append(numberText(code));
    platform::writeConsoleLine(report.cString());
    platform::endProgram(static_cast<uint8_t>(code));
}
