// Checks that every #include "folder/..." under src/ points down the stack
// of folders listed in src/layers.txt, and that the architecture notes show
// the same stack. Prints one line per violation and exits with 1.
//
//   lumarbo_layercheck SRC_DIR [ARCHITECTURE_MD]

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lines keeps the non-comment lines of layers.txt with their spaces collapsed, in file order.
// Level gives each folder word its height: the last line gets 0, and folders named on one line
// share a height.
struct TLayers {
    std::vector<std::string> Lines;     // as written, top first
    std::map<std::string, int> Level;   // folder -> height (0 = bottom)
};

std::string Trim(const std::string& s)
{
    // Spaces, tabs and carriage returns are cut at both ends, so lines from files with Windows
    // line endings compare equal. A line made only of these gives the empty string.
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::string NormalizeSpaces(const std::string& s)
{
    // Reading word by word collapses every run of whitespace to one space. This is why "model
    // render" in layers.txt and "model render" in the notes count as the same line.
    std::istringstream in(s);
    std::string word, out;
    while (in >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

bool ReadLayers(const fs::path& file, TLayers& layers)
{
    std::ifstream in(file);
    if (!in) {
        std::cout << file.string() << ": cannot be read\n";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        layers.Lines.push_back(NormalizeSpaces(line));
    }
    // Heights count down from the top. For example, the lines "app", "model render" and "base"
    // give app 2, model 1, render 1 and base 0. A folder written on two lines keeps the height of
    // the later line.
    const int count = static_cast<int>(layers.Lines.size());
    for (int i = 0; i < count; ++i) {
        std::istringstream words(layers.Lines[i]);
        std::string folder;
        while (words >> folder)
            layers.Level[folder] = count - 1 - i;
    }
    // A file with no usable line counts as unreadable, so main stops with 1.
    return count > 0;
}

// The stack as the architecture notes show it: the lines between the two
// markers, without the code fence.
bool CheckDocument(const fs::path& doc, const TLayers& layers)
{
    // If the notes cannot be opened, nothing is read, found stays false and the missing-block
    // message is printed.
    std::ifstream in(doc);
    std::vector<std::string> shown;
    bool inside = false, found = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t == "<!-- layers begin -->") {
            inside = found = true;
            continue;
        }
        // The end marker clears inside before the test below, so the marker line itself is never
        // collected.
        if (t == "<!-- layers end -->")
            inside = false;
        // rfind with position 0 is a prefix test: it drops code-fence lines such as ``` or
        // ```text.
        if (inside && !t.empty() && t.rfind("```", 0) != 0)
            shown.push_back(NormalizeSpaces(t));
    }
    if (!found) {
        std::cout << doc.string() << ": no <!-- layers begin --> block showing src/layers.txt\n";
        return false;
    }
    // The comparison goes line by line and in order, so a stack that is reordered or split
    // differently also fails.
    if (shown != layers.Lines) {
        std::cout << doc.string() << ": the stack shown differs from src/layers.txt\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: lumarbo_layercheck SRC_DIR [ARCHITECTURE_MD]\n";
        return 2;
    }
    const fs::path src = argv[1];
    TLayers layers;
    if (!ReadLayers(src / "layers.txt", layers))
        return 1;

    bool ok = true;
    // Only the first level of src/ is checked here. A name that is listed but has no folder is not
    // reported.
    for (const auto& entry : fs::directory_iterator(src)) {
        if (entry.is_directory() && !layers.Level.count(entry.path().filename().string())) {
            std::cout << entry.path().filename().string() << "/: folder is missing from src/layers.txt\n";
            ok = false;
        }
    }

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.push_back(entry.path());
    }
    // Sorting gives a stable order of the messages from run to run.
    std::sort(files.begin(), files.end());

    // Group 1 is the first path segment, which has no slash, and group 2 is the rest. Quoted
    // includes without a slash, and any <...> includes, never match, so they are never checked.
    const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/([^"]*)\")");
    for (const fs::path& file : files) {
        const fs::path rel = fs::relative(file, src);
        auto part = rel.begin();
        // Files directly in src/ (the program's main) stand above everything.
        if (std::next(part) == rel.end())
            continue;
        const std::string folder = part->string();
        // This is true only for files at least two folders deep whose second folder is ui, such as
        // model/ui/View.cpp.
        const bool fileIsUi = std::next(part) != rel.end() && std::next(std::next(part)) != rel.end() &&
                              std::next(part)->string() == "ui";
        const auto own = layers.Level.find(folder);
        if (own == layers.Level.end())
            continue; // reported above

        std::ifstream in(file);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            const std::string target = m[1].str();
            const std::string rest = m[2].str();
            const auto where = "src/" + rel.generic_string() + ":" + std::to_string(number) + ": ";
            const auto level = layers.Level.find(target);
            if (level == layers.Level.end()) {
                std::cout << where << "includes \"" << target << "/" << rest
                          << "\" from a folder missing from src/layers.txt\n";
                ok = false;
                continue;
            }
            // A larger height is higher in the stack, so including it points up.
            if (level->second > own->second) {
                std::cout << where << "includes \"" << target << "/" << rest << "\": " << target
                          << "/ stands above " << folder << "/\n";
                ok = false;
            } else if (level->second == own->second && target != folder) {
                std::cout << where << "includes \"" << target << "/" << rest << "\": " << target
                          << "/ stands beside " << folder << "/\n";
                ok = false;
            }
            // This test is independent of the height tests, so one include can yield two messages.
            if (!fileIsUi && rest.rfind("ui/", 0) == 0) {
                std::cout << where << "includes the widget header \"" << target << "/" << rest
                          << "\" outside a ui/ folder\n";
                ok = false;
            }
        }
    }

    if (argc == 3 && !CheckDocument(argv[2], layers))
        ok = false;
    if (ok)
        std::cout << files.size() << " files follow the stack of " << layers.Lines.size() << " layers\n";
    return ok ? 0 : 1;
}
