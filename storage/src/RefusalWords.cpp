/*
 * Turns an error text from opening a project into a sentence for the operator. The lock message is
 * trimmed, since it is already in plain words. Otherwise the first table entry with a mark found
 * in the text decides the sentence, so the order of the entries matters. OpenRefusalLine builds
 * the full line shown to the operator.
 */
#include "storage/RefusalWords.h"

#include "storage/ProjectLock.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemvalkorta {
namespace {

// Marks has six fixed slots; the unused ones are empty views and are skipped when matching.
struct KnownRefusal {
    std::array<std::string_view, 6> Marks;
    std::string_view Words;
};

// The engine's and our check's texts, by what they mean to the operator.
constexpr KnownRefusal KnownRefusals[] = {
    {{"could not be copied for reading"}, "Проект только для чтения, и сделать его копию для просмотра не удалось."},
    {{"read-write access", "Permission denied", "Read-only file system"},
     "Нет права на запись в файл проекта или его папку."},
    {{"No such file or directory"}, "Файл проекта не найден."},
    {{"not a project of", "SYSTEM_TABLE is empty", "not a valid database", "File size is less than expected",
      "unsupported on-disk structure", "data version"},
     "Файл не является проектом этой программы или повреждён."},
    {{"did not finish opening the file", "failed on the file"}, "Файл проекта повреждён."},
};

}  // namespace

std::string RefusalInPlainWords(const std::string& refusal) {
    // Another program holds the project: said in plain words already, the
    // engine's words after it.
    const std::string held = ProjectHeldText(std::nullopt).substr(0, std::string_view("Проект открыт").size());
    if (refusal.rfind(held, 0) == 0) {
        const std::string_view end = "повторите.";
        const auto found = refusal.find(end);
        // Cuts the text after "повторите.", dropping the engine's words; if that word is missing,
        // the text is kept whole.
        return found == std::string::npos ? refusal : refusal.substr(0, found + end.size());
    }
    for (const KnownRefusal& known : KnownRefusals)
        for (std::string_view mark : known.Marks)
            if (!mark.empty() && refusal.find(mark) != std::string::npos) return std::string(known.Words);
    // "" when no mark matches, which OpenRefusalLine treats as having no plain words.
    return {};
}

std::string OpenRefusalLine(const std::string& refusal) {
    const std::string words = RefusalInPlainWords(refusal);
    // When the plain words are the refusal's own beginning, as with the lock text, they are not
    // shown twice.
    if (words.empty() || refusal.rfind(words, 0) == 0) return "Не удалось открыть проект! " + refusal;
    return "Не удалось открыть проект! " + words + " (" + refusal + ")";
}

}  // namespace zemvalkorta
