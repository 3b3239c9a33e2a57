#include "app/io_failure.h"

#include "common/bounded_text.h"
#include "common/number_text.h"
#include "platform/platform.h"

void reportIoFailure(uint16_t code) {
    Text report;
    report.append(
        "Erreur d'entr\x82"
        "e/sortie ");
    report.append(numberText(code));
    platform::writeConsoleLine(report.cString());
    platform::endProgram(static_cast<uint8_t>(code));
}
