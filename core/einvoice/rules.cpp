#include "rules.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "rule_texts.h"
#include "rules_internal.h"
#include "xpath.h"

namespace vexo::einvoice {
namespace rule_tables {
#include "rule_tables.inc"
}  // namespace rule_tables

namespace {

using namespace rule_tables;

constexpr std::string_view kCii = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
constexpr std::string_view kRam =
    "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100";
constexpr std::string_view kCbc =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";
constexpr std::string_view kUblInvoice = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view kUblCreditNote =
    "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";

constexpr std::string_view kXRechnung =
    "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
constexpr std::string_view kXRechnungExtension =
    "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0"
    "#conformant#urn:xeinkauf.de:kosit:extension:xrechnung_3.0";
constexpr std::string_view kXRechnungCvd =
    "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0"
    "#compliant#urn:xeinkauf.de:kosit:xrechnung:cvd_0.9";

struct TextPart {
    std::string literal;
    std::optional<xpath::Expression> expression;
};

struct CompiledCheck {
    const CheckDefinition* definition;
    xpath::Expression fires_when;
    std::vector<TextPart> text;
    Severity severity;
    size_t number = 0;  // in its set
    // names a document must use for it to fire
    std::vector<std::pair<std::string, std::string>> names_needed;
};

struct CompiledRule {
    int pattern;
    xpath::Expression context;
    std::vector<std::string> context_locals;  // the local names the context can match, empty: any
    bool name_only = false;                   // whether it matches depends on the name alone
    bool ancestry_only = false;  // … on the names of the element and its ancestors alone
    bool skeleton = false;       // a skeleton that depends on them (with predicates beside)
    size_t variable_begin, variable_end;
    const RuleDefinition* definition = nullptr;
    size_t first_check = 0;  // the number of its first check in the set
    // Its checks, compiled when the rule first matches (ChecksOf): most rules match nothing in a
    // given document, and a process judging one file compiles only the checks it evaluates.
    std::unique_ptr<std::once_flag> compiled = std::make_unique<std::once_flag>();
    mutable std::vector<CompiledCheck> checks;
    mutable std::vector<std::string> problems;
};

struct CompiledFunction {
    std::vector<std::pair<std::string, std::string>> parameters;  // name, declared type
    std::string type;
    xpath::Expression body;
};

struct CompiledSet {
    const RuleFileDefinition* definition = nullptr;
    xpath::Namespaces namespaces;
    std::string rule_set;
    int patterns = 0;
    std::vector<std::pair<std::string, xpath::Expression>> globals;
    std::map<std::string, CompiledFunction, std::less<>> functions;
    std::vector<std::pair<std::string, xpath::Expression>> variables;
    std::vector<CompiledRule> rules;
    size_t checks = 0;
    std::vector<std::string> problems;  // expressions that did not compile
};

Severity SeverityOf(std::string_view flag) {
    if (flag == "warning") return Severity::kWarning;
    if (flag == "information" || flag == "info") return Severity::kInformation;
    return Severity::kError;  // fatal, error, or none
}

xpath::Expression CompileOne(std::string_view text, const xpath::Namespaces& ns, const char* path,
                             std::vector<std::string>& problems) {
    try {
        return xpath::Compile(text, ns);
    } catch (const xpath::Error& e) {
        problems.push_back(std::string(path) + ": " + e.what() + ": " + std::string(text));
        return {};
    }
}

const std::vector<CompiledCheck>& ChecksOf(const CompiledSet& set, const CompiledRule& rule) {
    std::call_once(*rule.compiled, [&] {
        const RuleDefinition& rd = *rule.definition;
        auto compile = [&](std::string_view text) {
            return CompileOne(text, set.namespaces, set.definition->path, rule.problems);
        };
        for (int c = rd.check_begin; c < rd.check_end; ++c) {
            const CheckDefinition& cd = set.definition->checks[c];
            CompiledCheck check{&cd, compile(cd.fires_when), {}, SeverityOf(cd.flag), 0, {}};
            check.number = rule.first_check + static_cast<size_t>(c - rd.check_begin);
            check.names_needed = xpath::NamesNeeded(check.fires_when);
            std::string_view text = cd.text;
            bool expression = false;
            while (true) {
                size_t mark = text.find('\x1f');
                std::string_view part = text.substr(0, mark);
                if (expression)
                    check.text.push_back({"", compile(part)});
                else
                    check.text.push_back({std::string(part), std::nullopt});
                if (mark == std::string_view::npos) break;
                text = text.substr(mark + 1);
                expression = !expression;
            }
            rule.checks.push_back(std::move(check));
        }
    });
    return rule.checks;
}

template <size_t N>
CompiledSet CompileSet(const RuleFileDefinition& def, const size_t (&sizes)[N]) {
    CompiledSet set;
    set.definition = &def;
    set.rule_set = def.rule_set;
    set.patterns = def.patterns;
    xpath::Namespaces& ns = set.namespaces;
    for (size_t i = 0; i < sizes[0]; ++i) ns[def.namespaces[i].prefix] = def.namespaces[i].uri;
    ns["xs"] = "http://www.w3.org/2001/XMLSchema";
    auto compile = [&](std::string_view text) {
        return CompileOne(text, ns, def.path, set.problems);
    };
    for (size_t i = 0; i < sizes[1]; ++i)
        set.globals.emplace_back(def.globals[i].name, compile(def.globals[i].expression));
    for (size_t i = 0; i < sizes[2]; ++i) {
        const FunctionDefinition& f = def.functions[i];
        CompiledFunction cf;
        std::string_view params = f.parameters;
        while (!params.empty()) {
            size_t sp = params.find(' ');
            std::string_view p = params.substr(0, sp);
            size_t eq = p.find('=');
            cf.parameters.emplace_back(std::string(p.substr(0, eq)), std::string(p.substr(eq + 1)));
            params = sp == std::string_view::npos ? std::string_view() : params.substr(sp + 1);
        }
        cf.type = f.type;
        cf.body = compile(f.body);
        set.functions.emplace(f.name, std::move(cf));
    }
    for (size_t i = 0; i < sizes[3]; ++i)
        set.variables.emplace_back(def.variables[i].name, compile(def.variables[i].expression));
    for (size_t r = 0; r < sizes[5]; ++r) {
        const RuleDefinition& rd = def.rules[r];
        CompiledRule rule;
        rule.pattern = rd.pattern;
        rule.context = compile(rd.context);
        if (rule.context && !xpath::PatternLocalNames(rule.context, rule.context_locals))
            rule.context_locals.clear();
        rule.name_only = rule.context && xpath::PatternDependsOnNameOnly(rule.context);
        rule.ancestry_only = rule.context && xpath::PatternDependsOnAncestryOnly(rule.context);
        rule.skeleton = rule.context && !rule.ancestry_only && !rule.name_only &&
                        xpath::PatternHasAncestrySkeleton(rule.context);
        rule.variable_begin = rd.variable_begin;
        rule.variable_end = rd.variable_end;
        rule.definition = &rd;
        rule.first_check = set.checks;
        set.checks += static_cast<size_t>(rd.check_end - rd.check_begin);
        set.rules.push_back(std::move(rule));
    }
    return set;
}

// Each set compiled when first needed: a process judging CII compiles no UBL rules. Never
// destroyed: a process ends without walking the trees of thousands of expressions.
const CompiledSet& En16931Cii() {
    static const CompiledSet& set = *new CompiledSet(CompileSet(kEn16931Cii, kEn16931CiiSizes));
    return set;
}
const CompiledSet& En16931Ubl() {
    static const CompiledSet& set = *new CompiledSet(CompileSet(kEn16931Ubl, kEn16931UblSizes));
    return set;
}
const CompiledSet& XRechnungCii() {
    static const CompiledSet& set = *new CompiledSet(CompileSet(kXRechnungCii, kXRechnungCiiSizes));
    return set;
}
const CompiledSet& XRechnungUbl() {
    static const CompiledSet& set = *new CompiledSet(CompileSet(kXRechnungUbl, kXRechnungUblSizes));
    return set;
}

std::string Collapse(std::string_view s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = !out.empty();
        } else {
            if (space) out += ' ';
            space = false;
            out += c;
        }
    }
    return out;
}

// The levels the reference validator's configuration sets per BT-24 (rule id -> flag).
std::map<std::string, std::string, std::less<>> Levels(std::string_view bt24, bool cii) {
    std::map<std::string, std::string, std::less<>> m;
    if (bt24 == kXRechnung || bt24 == kXRechnungCvd) {
        m["BR-CL-23"] = "warning";
        m["BR-CL-21"] = "warning";
        if (bt24 == kXRechnungCvd) m["BR-CL-13"] = "information";
    } else if (bt24 == kXRechnungExtension) {
        m["BR-CL-23"] = "warning";
        for (const char* r :
             {"BR-CL-21", "BR-CL-10", "BR-CL-11", "BR-CL-24", "BR-CL-25", "BR-CL-26"})
            m[r] = "information";
        if (!cii) m["BR-CO-16"] = m["UBL-CR-470"] = m["UBL-CR-646"] = "information";
    } else {
        return m;  // EN 16931 itself or a Factur-X/ZUGFeRD profile: the rules' own levels
    }
    if (cii)
        m["CII-SR-452"] = m["CII-SR-453"] = m["CII-SR-454"] = "error";
    else if (bt24 != kXRechnungExtension)
        m["UBL-CR-646"] = "error";
    return m;
}

// One rule set over one document.
class Run {
public:
    Run(const CompiledSet& set, const xpath::DocumentIndex& index)
        : set_(set), index_(index), may_fire_(set.checks), ancestry_of_(index.All().size()) {
        globals_.resize(set.globals.size());
        env_.index = &index_;
        env_.document_paths = &document_paths_;
        env_.document_exists = &document_exists_;
        env_.predicate_values = &predicate_values_;
        env_.variable = [this](std::string_view name) { return Variable(name); };
        env_.function = [this](std::string_view name, std::vector<xpath::Sequence>& args,
                               xpath::Sequence& out) { return Function(name, args, out); };
    }

    void Check(std::vector<Finding>& findings) {
        const xml::Document& doc = index_.document();
        bool fired_any = false;
        std::vector<char> pattern_done(static_cast<size_t>(set_.patterns));
        // per element name, the rules whose context can match it (in rule order); those whose
        // match depends on the name alone are decided once per name
        struct Candidate {
            const CompiledRule* rule;
            bool matched;
        };
        // by the element's name number, then its prefix (name() sees it)
        std::vector<std::vector<std::pair<std::string_view, std::vector<Candidate>>>> candidates(
            index_.NameCount());
        for (const xml::Element* e : index_.All()) {
            std::fill(pattern_done.begin(), pattern_done.end(), 0);
            xpath::Node node{xpath::Node::kElement, e, 0};
            auto& by_prefix = candidates[index_.ElementName(*e)];
            auto found = std::find_if(by_prefix.begin(), by_prefix.end(),
                                      [&](const auto& p) { return p.first == e->prefix; });
            if (found == by_prefix.end()) {
                std::vector<Candidate> list;
                for (const CompiledRule& rule : set_.rules) {
                    if (!rule.context) continue;
                    if (!rule.context_locals.empty() &&
                        std::find(rule.context_locals.begin(), rule.context_locals.end(),
                                  e->local) == rule.context_locals.end())
                        continue;
                    if (!rule.name_only) {
                        bool may = true;
                        try {
                            may = xpath::PatternMayMatchName(rule.context, env_, node);
                        } catch (const xpath::Error&) {
                        }
                        if (may) list.push_back({&rule, false});
                        continue;
                    }
                    try {
                        if (xpath::Matches(rule.context, env_, node)) list.push_back({&rule, true});
                    } catch (const xpath::Error&) {
                        list.push_back({&rule, false});  // reported when matched below
                    }
                }
                by_prefix.emplace_back(e->prefix, std::move(list));
                found = by_prefix.end() - 1;
            }
            for (const Candidate& candidate : found->second) {
                const CompiledRule& rule = *candidate.rule;
                if (pattern_done[rule.pattern]) continue;
                if (candidate.matched) {
                    pattern_done[rule.pattern] = 1;
                    fired_any = true;
                    Fire(rule, e, findings);
                    continue;
                }
                bool matched;
                try {
                    matched =
                        rule.ancestry_only || rule.skeleton ? AncestryMatches(rule, *e) : true;
                    if (matched && !rule.ancestry_only)
                        matched = xpath::Matches(rule.context, env_, node);
                } catch (const xpath::Error& err) {
                    findings.push_back(
                        {"RULES-ERROR", Severity::kError, err.what(), e->line, set_.rule_set});
                    continue;
                }
                if (!matched) continue;
                pattern_done[rule.pattern] = 1;
                fired_any = true;
                Fire(rule, e, findings);
            }
        }
        (void)doc;
        if (!fired_any)
            findings.push_back({"NO-RULE-FIRED", Severity::kError,
                                "no rule of this set applied to the document", 0, set_.rule_set});
    }

private:
    // The number of an element's ancestry (the names of it and its ancestors), from 1.
    uint32_t AncestryOf(const xml::Element& e) {
        uint32_t& known = ancestry_of_[e.order];
        if (known) return known;
        const uint64_t parent = e.parent ? AncestryOf(*e.parent) : 0;
        const uint64_t key = parent << 32 | index_.ElementName(e);
        auto it = ancestry_numbers_.try_emplace(key, ancestry_numbers_.size() + 1).first;
        return ancestry_of_[e.order] = it->second;
    }
    // A rule whose match depends on the ancestry alone is matched once per ancestry: the lines
    // of a long invoice share a few. For a rule with a skeleton, whether that matches.
    bool AncestryMatches(const CompiledRule& rule, const xml::Element& e) {
        const uint32_t ancestry = AncestryOf(e);
        if (ancestry >= ancestry_matches_.size()) ancestry_matches_.resize(ancestry + 1);
        std::vector<char>& known = ancestry_matches_[ancestry];
        if (known.empty()) known.resize(set_.rules.size());
        char& match = known[static_cast<size_t>(&rule - set_.rules.data())];
        if (!match) {
            const xpath::Node node{xpath::Node::kElement, &e, 0};
            match = (rule.skeleton ? xpath::MatchesSkeleton(rule.context, env_, node)
                                   : xpath::Matches(rule.context, env_, node))
                        ? 1
                        : 2;
        }
        return match == 1;
    }

    void Fire(const CompiledRule& rule, const xml::Element* e, std::vector<Finding>& findings) {
        rule_ = &rule;
        current_ = e;
        locals_.assign(rule.variable_end - rule.variable_begin, std::nullopt);
        xpath::Item context = xpath::Item::Of({xpath::Node::kElement, e, 0});
        for (const CompiledCheck& check : ChecksOf(set_, rule)) {
            if (!check.fires_when || !MayFire(check)) continue;
            try {
                if (!xpath::EvaluateBoolean(check.fires_when, env_, context)) continue;
                std::string text;
                for (const TextPart& part : check.text)
                    text += part.expression
                                ? xpath::StringOf(xpath::Evaluate(*part.expression, env_, context))
                                : part.literal;
                findings.push_back(
                    {check.definition->id, check.severity, Collapse(text), e->line, set_.rule_set});
            } catch (const xpath::Error& err) {
                findings.push_back({"RULES-ERROR", Severity::kError,
                                    std::string(check.definition->id) + ": " + err.what(), e->line,
                                    set_.rule_set});
            }
        }
        rule_ = nullptr;
    }

    // Whether the document uses every name the check needs, asked once per check.
    bool MayFire(const CompiledCheck& check) {
        if (check.names_needed.empty()) return true;
        char& known = may_fire_[check.number];
        if (known == 0) {
            known = 1;
            for (const auto& [ns, local] : check.names_needed)
                if (index_.NameOf(ns, local) == xpath::DocumentIndex::kNoName) known = 2;
        }
        return known == 1;
    }

    // A rule's variables are evaluated when first asked and kept while it fires; the globals
    // are kept for the document. Their slots never move while an evaluation reads them.
    const xpath::Sequence* Variable(std::string_view name) {
        if (!frames_.empty() && !rule_)
            for (auto& [param, value] : frames_.back())
                if (*param == name) return &value;
        if (rule_) {
            for (size_t i = rule_->variable_begin; i < rule_->variable_end; ++i) {
                if (set_.variables[i].first != name) continue;
                std::optional<xpath::Sequence>& slot = locals_[i - rule_->variable_begin];
                if (slot) return &*slot;
                xpath::Item context =
                    xpath::Item::Of({xpath::Node::kElement, current_element(), 0});
                xpath::Sequence value = xpath::Evaluate(set_.variables[i].second, env_, context);
                return &locals_[i - rule_->variable_begin].emplace(std::move(value));
            }
        }
        for (size_t i = 0; i < set_.globals.size(); ++i) {
            const auto& [global, expr] = set_.globals[i];
            if (global != name) continue;
            if (globals_[i]) return &*globals_[i];
            if (!expr) return nullptr;
            const CompiledRule* saved = rule_;
            rule_ = nullptr;
            xpath::Item document = xpath::Item::Of(xpath::Node{});
            xpath::Sequence value = xpath::Evaluate(expr, env_, document);
            rule_ = saved;
            return &globals_[i].emplace(std::move(value));
        }
        return nullptr;
    }

    bool Function(std::string_view name, std::vector<xpath::Sequence>& args, xpath::Sequence& out) {
        auto it = set_.functions.find(name);
        if (it == set_.functions.end()) return false;
        const CompiledFunction& f = it->second;
        if (args.size() != f.parameters.size())
            throw xpath::Error("XPST0017: " + std::string(name) + " with other arity");
        if (frames_.size() > 200) throw xpath::Error("XTDE0000: functions nested too deep");
        std::vector<std::pair<const std::string*, xpath::Sequence>> frame;
        frame.reserve(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            frame.emplace_back(&f.parameters[i].first,
                               xpath::Convert(std::move(args[i]), f.parameters[i].second));
        // a function sees its parameters and the global variables, not the rule's
        const CompiledRule* saved = rule_;
        rule_ = nullptr;
        frames_.push_back(std::move(frame));
        xpath::Item none = xpath::Item::Of(xpath::Node{});
        try {
            out = xpath::Convert(xpath::Evaluate(f.body, env_, none), f.type);
        } catch (...) {
            frames_.pop_back();
            rule_ = saved;
            throw;
        }
        frames_.pop_back();
        rule_ = saved;
        return true;
    }
    const xml::Element* current_element() const { return current_; }

    const CompiledSet& set_;
    const xpath::DocumentIndex& index_;
    xpath::Environment env_;
    const CompiledRule* rule_ = nullptr;
    const xml::Element* current_ = nullptr;
    std::vector<std::optional<xpath::Sequence>> locals_;   // the firing rule's, by its order
    std::vector<std::optional<xpath::Sequence>> globals_;  // by the set's order
    std::vector<std::vector<std::pair<const std::string*, xpath::Sequence>>> frames_;
    std::map<const void*, xpath::Sequence> document_paths_;
    std::map<const void*, bool> document_exists_;
    std::vector<std::vector<int8_t>> predicate_values_;
    std::vector<char> may_fire_;         // per check: 0 not asked yet, 1 may fire, 2 cannot
    std::vector<uint32_t> ancestry_of_;  // by element order, 0 not known yet
    std::unordered_map<uint64_t, uint32_t> ancestry_numbers_;  // (parent's, name) -> number
    std::vector<std::vector<char>> ancestry_matches_;  // by ancestry, per rule: 0, 1 yes, 2 no
};

}  // namespace

std::string SpecificationIdentifier(const xml::Document& document) {
    const xml::Element* root = document.Root();
    if (!root) return "";
    const xml::Element* id = nullptr;
    if (root->ns == kCii && root->local == "CrossIndustryInvoice") {
        if (const xml::Element* ctx = root->Child(kCii, "ExchangedDocumentContext"))
            if (const xml::Element* g =
                    ctx->Child(kRam, "GuidelineSpecifiedDocumentContextParameter"))
                id = g->Child(kRam, "ID");
    }
    if (!id) id = root->Child(kCbc, "CustomizationID");
    return id ? Collapse(id->StringValue()) : "";
}

std::string RulesRefusal(std::string_view xml, bool xrechnung_rules) {
    auto parsed = xml::Parse(xml);
    if (!parsed.document) return "Die erzeugte E-Rechnung ist kein lesbares XML: " + parsed.error;
    std::string errors;
    for (const Finding& f : CheckRules(*parsed.document, xrechnung_rules)) {
        if (f.severity != Severity::kError) continue;
        const std::string german = GermanRuleText(f.rule, f.text);
        errors += "\n" + f.rule + " (Zeile " + std::to_string(f.line) +
                  "): " + (german.empty() ? f.text : german);
    }
    if (errors.empty()) return "";
    return std::string("Die erzeugte E-Rechnung verletzt offizielle Regeln (") + RuleVersions() +
           ") und wird nicht verbucht:" + errors;
}

const char* RuleVersions() {
    return rule_tables::kRuleVersions;
}

bool IsXRechnung(const std::string& bt24) {
    return bt24 == kXRechnung || bt24 == kXRechnungExtension || bt24 == kXRechnungCvd;
}

std::vector<Finding> CheckRules(const xml::Document& document, bool xrechnung_rules) {
    std::vector<Finding> findings;
    const xml::Element* root = document.Root();
    const CompiledSet* en = nullptr;
    bool cii = false;
    if (root && root->ns == kCii && root->local == "CrossIndustryInvoice") {
        en = &En16931Cii(), cii = true;
    } else if (root && ((root->ns == kUblInvoice && root->local == "Invoice") ||
                        (root->ns == kUblCreditNote && root->local == "CreditNote"))) {
        en = &En16931Ubl();
    } else {
        findings.push_back({"NO-RULE-FIRED", Severity::kError,
                            "the root element is neither CII nor UBL Invoice/CreditNote",
                            root ? root->line : 0, ""});
        return findings;
    }
    xpath::DocumentIndex index(document);
    Run(*en, index).Check(findings);
    if (xrechnung_rules) Run(cii ? XRechnungCii() : XRechnungUbl(), index).Check(findings);
    auto levels = Levels(SpecificationIdentifier(document), cii);
    for (Finding& f : findings) {
        auto it = levels.find(f.rule);
        if (it != levels.end()) f.severity = SeverityOf(it->second);
    }
    return findings;
}

std::vector<std::string> RuleTableProblems() {
    std::vector<std::string> out;
    for (const CompiledSet* set :
         {&En16931Cii(), &En16931Ubl(), &XRechnungCii(), &XRechnungUbl()}) {
        out.insert(out.end(), set->problems.begin(), set->problems.end());
        for (const CompiledRule& rule : set->rules) {
            ChecksOf(*set, rule);
            out.insert(out.end(), rule.problems.begin(), rule.problems.end());
        }
    }
    return out;
}

}  // namespace vexo::einvoice
