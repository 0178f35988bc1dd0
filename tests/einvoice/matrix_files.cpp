// Writes the matrix as XML files into a folder for the official validator:
// einvoice_matrix_files FOLDER [RANDOM SEED] → FOLDER/xrechnung/*.xml and FOLDER/zugferd/*.xml;
// the examples of docs/einvoice.md go with them, and of RANDOM drawn invoices those Vexo accepts.
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "matrix.h"

int main(int argc, char** argv) {
    using namespace vexo::einvoice;
    if (argc != 2 && argc != 4) {
        std::cerr << "usage: einvoice_matrix_files FOLDER [RANDOM SEED]\n";
        return 2;
    }
    std::string folder = argv[1];
    int written = 0;
    std::vector<testing::MatrixCase> cases = testing::Matrix();
    std::ifstream doc(VEXO_SOURCE_DIR "/docs/einvoice.md", std::ios::binary);
    std::stringstream text;
    text << doc.rdbuf();
    std::string md = text.str();
    for (size_t at = md.find("```json\n"), n = 1; at != std::string::npos;
         at = md.find("```json\n", at), ++n) {
        at += 8;
        size_t end = md.find("```", at);
        cases.push_back({"docs-example-" + std::to_string(n), md.substr(at, end - at), {}});
        at = end;
    }
    size_t fixed = cases.size();
    if (argc == 4)
        for (auto& c : testing::RandomInvoices(std::stoi(argv[2]),
                                               static_cast<unsigned>(std::stoul(argv[3]))))
            cases.push_back(c);
    int refused = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const testing::MatrixCase& c = cases[i];
        for (const testing::Target& t : testing::kTargets) {
            Prepared p = Prepare(c.json, {}, t.profile, t.syntax);
            if (!p.Ok() && i >= fixed) {
                ++refused;
                continue;
            }
            if (!p.Ok()) {
                std::cerr << c.name << " " << t.name << ":\n" << p.ProblemsText() << "\n";
                return 1;
            }
            std::string sub = Info(t.profile).german_rules ? "/xrechnung/" : "/zugferd/";
            std::ofstream out(folder + sub + c.name + "-" + t.name + ".xml", std::ios::binary);
            out << p.Xml("RE-2025-0042", "2025-03-01");
            if (!out) {
                std::cerr << "cannot write into " << folder << sub << "\n";
                return 1;
            }
            ++written;
        }
    }
    std::cout << written << " files written, " << refused << " drawn invoices refused\n";
    return 0;
}
