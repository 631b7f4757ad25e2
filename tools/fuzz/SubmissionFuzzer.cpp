// Feeds arbitrary bytes to the submission file reader as a file: lines read
// with the import's limit, split and classified as both passes of an import
// do. Beyond "no crash, no sanitizer report" it checks that no line handed
// on is longer than the limit lets through.
#include "import/ImportRules.h"
#include "import/submission/SubmissionReader.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

using namespace wexo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    const qsizetype limit = importrules::longestRecord();
    submission::SubmissionReader reader(file, limit);
    QString line;
    while (reader.readLine(line)) {
        if (line.size() > limit)
            std::abort(); // a line past the limit was read whole
        if (reader.lineTooLong())
            continue;
        const submission::Record record = reader.classify(line);
        if (record.recordClass == submission::RecordClass::Detail)
            (void)importrules::detailRefusal(record.groupType, record.tokens);
    }
    return 0;
}
