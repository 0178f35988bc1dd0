#include "xpath.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <list>
#include <mutex>
#include <regex>
#include <unordered_map>
#include <unordered_set>

namespace vexo::einvoice::xpath {

// ---------------------------------------------------------------------------------------------
// Syntax tree

enum class K : uint8_t {
    kLiteral,
    kEmpty,
    kVar,
    kContext,
    kComma,
    kFor,
    kLet,
    kSome,
    kEvery,
    kIf,
    kOr,
    kAnd,
    kGeneral,
    kValue,
    kIs,
    kRange,
    kArith,
    kNeg,
    kUnion,
    kIntersect,
    kExcept,
    kInstanceOf,
    kCastable,
    kCast,
    kPath,
    kStep,
    kFilter,
    kCall
};
enum Cmp : int { kEq, kNe, kLt, kLe, kGt, kGe };
enum Arith : int { kAdd, kSub, kMul, kDiv, kIDiv, kMod };
enum Axis : int {
    kChild,
    kDescendant,
    kDescendantOrSelf,
    kSelf,
    kParent,
    kAncestor,
    kAncestorOrSelf,
    kAttributeAxis,
    kFollowingSibling,
    kPrecedingSibling,
    kFollowing,
    kPreceding
};
enum Test : int {
    kNameTest,
    kAnyName,
    kAnyNode,
    kTextTest,
    kNsAny,
    kAnyNs,
    kElementTest,
    kAttributeTest
};

enum Fn : int {
    kUser = -1,
    kNot,
    kNormalizeSpace,
    kToDecimal,
    kUpperCase,
    kLowerCase,
    kExists,
    kEmptyFn,
    kCount,
    kSum,
    kAvg,
    kMin,
    kMax,
    kContains,
    kTrue,
    kFalse,
    kSubstring,
    kRound,
    kRoundHalfEven,
    kConcat,
    kStringLength,
    kName,
    kLocalName,
    kNamespaceUri,
    kSubstringAfter,
    kSubstringBefore,
    kBoolean,
    kNumber,
    kStringToCodepoints,
    kCodepointsToString,
    kAbs,
    kFloor,
    kCeiling,
    kMatches,
    kReplace,
    kTokenize,
    kEndsWith,
    kStartsWith,
    kToInteger,
    kToDate,
    kToString,
    kToDouble,
    kToBoolean,
    kTranslate,
    kString,
    kStringJoin,
    kReverse,
    kSubsequence,
    kLast,
    kPosition,
    kDistinctValues,
    kIndexOf,
    kRoot,
    kCurrentDate,
    kData,
    kDocumentUri
};

const std::unordered_map<std::string_view, Fn>& Builtins() {
    static const std::unordered_map<std::string_view, Fn> m = {
        {"not", kNot},
        {"normalize-space", kNormalizeSpace},
        {"xs:decimal", kToDecimal},
        {"upper-case", kUpperCase},
        {"lower-case", kLowerCase},
        {"exists", kExists},
        {"empty", kEmptyFn},
        {"count", kCount},
        {"sum", kSum},
        {"avg", kAvg},
        {"min", kMin},
        {"max", kMax},
        {"contains", kContains},
        {"true", kTrue},
        {"false", kFalse},
        {"substring", kSubstring},
        {"round", kRound},
        {"round-half-to-even", kRoundHalfEven},
        {"concat", kConcat},
        {"string-length", kStringLength},
        {"name", kName},
        {"local-name", kLocalName},
        {"namespace-uri", kNamespaceUri},
        {"substring-after", kSubstringAfter},
        {"substring-before", kSubstringBefore},
        {"boolean", kBoolean},
        {"number", kNumber},
        {"string-to-codepoints", kStringToCodepoints},
        {"codepoints-to-string", kCodepointsToString},
        {"abs", kAbs},
        {"floor", kFloor},
        {"ceiling", kCeiling},
        {"matches", kMatches},
        {"replace", kReplace},
        {"tokenize", kTokenize},
        {"ends-with", kEndsWith},
        {"starts-with", kStartsWith},
        {"xs:integer", kToInteger},
        {"xs:date", kToDate},
        {"xs:string", kToString},
        {"xs:double", kToDouble},
        {"xs:boolean", kToBoolean},
        {"translate", kTranslate},
        {"string", kString},
        {"string-join", kStringJoin},
        {"reverse", kReverse},
        {"subsequence", kSubsequence},
        {"last", kLast},
        {"position", kPosition},
        {"distinct-values", kDistinctValues},
        {"index-of", kIndexOf},
        {"root", kRoot},
        {"current-date", kCurrentDate},
        {"data", kData},
        {"document-uri", kDocumentUri},
    };
    return m;
}

constexpr uint32_t kNoMemo = 0xFFFFFFFFu;

struct Ast {
    K kind = K::kLiteral;
    int op = 0;  // Cmp, Arith, Axis, Fn
    std::vector<std::unique_ptr<Ast>> kids;
    std::vector<std::string> names;  // bound variables of for/let/some/every
    std::vector<std::unique_ptr<Ast>> preds;
    Item literal;
    std::string name;  // variable, function, type
    bool type_optional = false;
    // node test of a step
    int test = kNameTest;
    std::string ns, local;
    uint32_t name_test = 0;  // kNameTest: its number, for DocumentIndex::TestName
    // contains() over a literal list of codes: the codes
    std::shared_ptr<const std::unordered_set<std::string>> codes;
    // path
    int root = 0;            // 0 relative, 1 "/", 2 "//"
    std::vector<bool> deep;  // step i preceded by "//"
    bool indexed_first = false;
    std::vector<bool> descendant;  // step i read as descendant::
    bool any_positional = false;   // a predicate may select by position
    bool document_only = false;    // a path from the root that depends on nothing else
    // a predicate whose value depends on its context node alone: its number for
    // Environment::predicate_values, the same for the same text
    uint32_t memo = kNoMemo;
};

Expression::Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

// ---------------------------------------------------------------------------------------------
// Lexer

namespace {

enum class Tok : uint8_t {
    kEnd,
    kName,
    kVar,
    kString,
    kInteger,
    kDecimal,
    kDouble,
    kLParen,
    kRParen,
    kLBracket,
    kRBracket,
    kComma,
    kSlash,
    kDSlash,
    kAt,
    kDotDot,
    kDot,
    kColonColon,
    kEq,
    kNe,
    kLt,
    kLe,
    kGt,
    kGe,
    kLtLt,
    kGtGt,
    kPlus,
    kMinus,
    kStar,
    kPipe,
    kQuestion,
    kAssign
};
struct Token {
    Tok kind;
    std::string text;
};

bool NameStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool NameChar(unsigned char c) {
    return NameStart(c) || std::isdigit(c) || c == '-' || c == '.';
}

std::vector<Token> Lex(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    auto ncname = [&](size_t& j) {
        size_t b = j;
        while (j < s.size() && NameChar(s[j])) ++j;
        return s.substr(b, j - b);
    };
    while (true) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size()) break;
        char c = s[i];
        auto two = [&](char d) { return i + 1 < s.size() && s[i + 1] == d; };
        if (c == '(' && two(':')) {  // comment
            size_t e = s.find(":)", i + 2);
            if (e == std::string_view::npos) throw Error("XPST0003: comment not closed");
            i = e + 2;
            continue;
        }
        if (NameStart(c) || (c == '*' && two(':') && i + 2 < s.size() && NameStart(s[i + 2]))) {
            std::string name;
            size_t j = i;
            if (c == '*') {
                j += 2;
                name = "*:" + std::string(ncname(j));
            } else {
                name = std::string(ncname(j));
                if (j + 1 < s.size() && s[j] == ':' && s[j + 1] != ':') {
                    if (s[j + 1] == '*') {
                        name += ":*";
                        j += 2;
                    } else if (NameStart(s[j + 1])) {
                        ++j;
                        name += ":" + std::string(ncname(j));
                    }
                }
            }
            out.push_back({Tok::kName, name});
            i = j;
            continue;
        }
        if (c == '$') {
            size_t j = i + 1;
            std::string name(ncname(j));
            if (j + 1 < s.size() && s[j] == ':' && NameStart(s[j + 1])) {
                ++j;
                name += ":" + std::string(ncname(j));
            }
            if (name.empty()) throw Error("XPST0003: $ without a name");
            out.push_back({Tok::kVar, name});
            i = j;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t j = i;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            Tok kind = Tok::kInteger;
            if (j < s.size() && s[j] == '.') {
                kind = Tok::kDecimal;
                ++j;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            }
            if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
                kind = Tok::kDouble;
                ++j;
                if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            }
            out.push_back({kind, std::string(s.substr(i, j - i))});
            i = j;
            continue;
        }
        if (c == '\'' || c == '"') {
            std::string text;
            size_t j = i + 1;
            while (true) {
                if (j >= s.size()) throw Error("XPST0003: string literal not closed");
                if (s[j] == c) {
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += s[j++];
            }
            out.push_back({Tok::kString, text});
            i = j + 1;
            continue;
        }
        Tok t;
        size_t len = 1;
        switch (c) {
            case '(': t = Tok::kLParen; break;
            case ')': t = Tok::kRParen; break;
            case '[': t = Tok::kLBracket; break;
            case ']': t = Tok::kRBracket; break;
            case ',': t = Tok::kComma; break;
            case '/': t = two('/') ? (len = 2, Tok::kDSlash) : Tok::kSlash; break;
            case '@': t = Tok::kAt; break;
            case '.': t = two('.') ? (len = 2, Tok::kDotDot) : Tok::kDot; break;
            case ':':
                if (two(':'))
                    t = Tok::kColonColon, len = 2;
                else if (two('='))
                    t = Tok::kAssign, len = 2;
                else
                    throw Error("XPST0003: unexpected ':'");
                break;
            case '=': t = Tok::kEq; break;
            case '!':
                if (!two('=')) throw Error("XPST0003: unexpected '!'");
                t = Tok::kNe, len = 2;
                break;
            case '<':
                t = two('=') ? (len = 2, Tok::kLe) : two('<') ? (len = 2, Tok::kLtLt) : Tok::kLt;
                break;
            case '>':
                t = two('=') ? (len = 2, Tok::kGe) : two('>') ? (len = 2, Tok::kGtGt) : Tok::kGt;
                break;
            case '+': t = Tok::kPlus; break;
            case '-': t = Tok::kMinus; break;
            case '*': t = Tok::kStar; break;
            case '|': t = Tok::kPipe; break;
            case '?': t = Tok::kQuestion; break;
            default: throw Error(std::string("XPST0003: unexpected character '") + c + "'");
        }
        out.push_back({t, std::string(s.substr(i, len))});
        i += len;
    }
    out.push_back({Tok::kEnd, ""});
    return out;
}

// ---------------------------------------------------------------------------------------------
// Parser

using P = std::unique_ptr<Ast>;

P Make(K kind) {
    auto a = std::make_unique<Ast>();
    a->kind = kind;
    return a;
}
P Binary(K kind, int op, P l, P r) {
    P a = Make(kind);
    a->op = op;
    a->kids.push_back(std::move(l));
    a->kids.push_back(std::move(r));
    return a;
}

bool UsesVariable(const Ast& a) {
    if (a.kind == K::kVar || (a.kind == K::kCall && a.op == kUser)) return true;
    for (auto& k : a.kids)
        if (UsesVariable(*k)) return true;
    for (auto& k : a.preds)
        if (UsesVariable(*k)) return true;
    return false;
}

bool UsesPosition(const Ast& a) {
    if (a.kind == K::kCall && (a.op == kPosition || a.op == kLast)) return true;
    for (auto& k : a.kids)
        if (UsesPosition(*k)) return true;
    return false;
}
// A predicate whose value can never be a number, so it never selects by position.
bool NotPositional(const Ast& p) {
    if (UsesPosition(p)) return false;
    switch (p.kind) {
        case K::kGeneral:
        case K::kValue:
        case K::kAnd:
        case K::kOr:
        case K::kStep:
        case K::kSome:
        case K::kEvery: return true;
        case K::kPath:  // nodes, unless its last step is an expression
            return p.kids.empty() || p.kids.back()->kind == K::kStep;
        case K::kCall:
            return p.op == kNot || p.op == kExists || p.op == kEmptyFn || p.op == kBoolean ||
                   p.op == kContains || p.op == kStartsWith || p.op == kEndsWith ||
                   p.op == kMatches || p.op == kTrue || p.op == kFalse;
        default: return false;
    }
}

// The codes of a literal written as " A B C " (one blank between, one at either end), as the
// rules write their code lists for contains(); null for any other expression.
std::shared_ptr<const std::unordered_set<std::string>> CodeList(const Ast& a) {
    if (a.kind != K::kLiteral || a.literal.type != Type::kString) return nullptr;
    std::string_view text = a.literal.text;
    if (text.size() < 3 || text.front() != ' ' || text.back() != ' ' ||
        text.find("  ") != std::string_view::npos)
        return nullptr;
    auto codes = std::make_shared<std::unordered_set<std::string>>();
    for (size_t at = 1; at < text.size();) {
        size_t end = text.find(' ', at);
        codes->emplace(text.substr(at, end - at));
        at = end + 1;
    }
    return codes;
}

// Whether an expression's value is the same at every context: it starts from the root, a
// variable (a match pattern sees the global ones only) or a literal, and asks no position.
bool ContextFree(const Ast& a) {
    switch (a.kind) {
        case K::kLiteral:
        case K::kEmpty:
        case K::kVar: return true;
        case K::kPath: return a.root != 0;
        case K::kUnion:
        case K::kIntersect:
        case K::kExcept:
        case K::kFilter:
            for (const auto& k : a.kids)
                if (!ContextFree(*k)) return false;
            return true;  // predicates see the items filtered, not the context
        default: return false;
    }
}

// Name tests are numbered across every expression compiled, so a document's index can keep what
// each one means in that document.
std::atomic<uint32_t> next_name_test{0};

class Parser {
public:
    Parser(std::string_view text, const Namespaces& ns) : toks_(Lex(text)), ns_(ns) {}
    P Parse() {
        P e = Expr();
        if (Peek().kind != Tok::kEnd) throw Error("XPST0003: unexpected '" + Peek().text + "'");
        return e;
    }

private:
    const Token& Peek(size_t ahead = 0) const {
        return toks_[std::min(pos_ + ahead, toks_.size() - 1)];
    }
    bool IsName(std::string_view n, size_t ahead = 0) const {
        return Peek(ahead).kind == Tok::kName && Peek(ahead).text == n;
    }
    void Expect(Tok t, const char* what) {
        if (Peek().kind != t)
            throw Error(std::string("XPST0003: expected ") + what + " at '" + Peek().text + "'");
        ++pos_;
    }
    void ExpectName(const char* n) {
        if (!IsName(n)) throw Error(std::string("XPST0003: expected ") + n);
        ++pos_;
    }
    std::string Resolve(std::string_view prefix) {
        auto it = ns_.find(prefix);
        if (it == ns_.end()) throw Error("XPST0081: unbound prefix " + std::string(prefix));
        return it->second;
    }

    P Expr() {
        P first = Single();
        if (Peek().kind != Tok::kComma) return first;
        P seq = Make(K::kComma);
        seq->kids.push_back(std::move(first));
        while (Peek().kind == Tok::kComma) {
            ++pos_;
            seq->kids.push_back(Single());
        }
        return seq;
    }

    P Single() {
        if (Peek(1).kind == Tok::kVar &&
            (IsName("for") || IsName("let") || IsName("some") || IsName("every"))) {
            std::string kw = Peek().text;
            K kind = kw == "for"    ? K::kFor
                     : kw == "let"  ? K::kLet
                     : kw == "some" ? K::kSome
                                    : K::kEvery;
            ++pos_;
            P a = Make(kind);
            while (true) {
                if (Peek().kind != Tok::kVar) throw Error("XPST0003: expected a variable");
                a->names.push_back(Peek().text);
                ++pos_;
                if (kind == K::kLet)
                    Expect(Tok::kAssign, ":=");
                else
                    ExpectName("in");
                a->kids.push_back(Single());
                if (Peek().kind != Tok::kComma) break;
                ++pos_;
            }
            ExpectName(kind == K::kFor || kind == K::kLet ? "return" : "satisfies");
            a->kids.push_back(Single());
            return a;
        }
        if (IsName("if") && Peek(1).kind == Tok::kLParen) {
            pos_ += 2;
            P a = Make(K::kIf);
            a->kids.push_back(Expr());
            Expect(Tok::kRParen, ")");
            ExpectName("then");
            a->kids.push_back(Single());
            ExpectName("else");
            a->kids.push_back(Single());
            return a;
        }
        return Or();
    }
    P Or() {
        P l = And();
        while (IsName("or")) {
            ++pos_;
            l = Binary(K::kOr, 0, std::move(l), And());
        }
        return l;
    }
    P And() {
        P l = Comparison();
        while (IsName("and")) {
            ++pos_;
            l = Binary(K::kAnd, 0, std::move(l), Comparison());
        }
        return l;
    }
    P Comparison() {
        P l = Range();
        const Token& t = Peek();
        int op = -1;
        K kind = K::kGeneral;
        switch (t.kind) {
            case Tok::kEq: op = kEq; break;
            case Tok::kNe: op = kNe; break;
            case Tok::kLt: op = kLt; break;
            case Tok::kLe: op = kLe; break;
            case Tok::kGt: op = kGt; break;
            case Tok::kGe: op = kGe; break;
            case Tok::kName: {
                static const std::pair<const char*, int> names[] = {
                    {"eq", kEq}, {"ne", kNe}, {"lt", kLt}, {"le", kLe}, {"gt", kGt}, {"ge", kGe}};
                for (auto& [n, o] : names)
                    if (t.text == n) op = o, kind = K::kValue;
                if (t.text == "is") op = 0, kind = K::kIs;
                break;
            }
            default: break;
        }
        if (op < 0) return l;
        ++pos_;
        return Binary(kind, op, std::move(l), Range());
    }
    P Range() {
        P l = Additive();
        if (IsName("to")) {
            ++pos_;
            return Binary(K::kRange, 0, std::move(l), Additive());
        }
        return l;
    }
    P Additive() {
        P l = Multiplicative();
        while (Peek().kind == Tok::kPlus || Peek().kind == Tok::kMinus) {
            int op = Peek().kind == Tok::kPlus ? kAdd : kSub;
            ++pos_;
            l = Binary(K::kArith, op, std::move(l), Multiplicative());
        }
        return l;
    }
    P Multiplicative() {
        P l = Union();
        while (true) {
            int op;
            if (Peek().kind == Tok::kStar)
                op = kMul;
            else if (IsName("div"))
                op = kDiv;
            else if (IsName("idiv"))
                op = kIDiv;
            else if (IsName("mod"))
                op = kMod;
            else
                break;
            ++pos_;
            l = Binary(K::kArith, op, std::move(l), Union());
        }
        return l;
    }
    P Union() {
        P l = IntersectExcept();
        while (Peek().kind == Tok::kPipe || IsName("union")) {
            ++pos_;
            l = Binary(K::kUnion, 0, std::move(l), IntersectExcept());
        }
        return l;
    }
    P IntersectExcept() {
        P l = InstanceOf();
        while (IsName("intersect") || IsName("except")) {
            K kind = IsName("intersect") ? K::kIntersect : K::kExcept;
            ++pos_;
            l = Binary(kind, 0, std::move(l), InstanceOf());
        }
        return l;
    }
    void TypeName(Ast& a) {
        if (Peek().kind != Tok::kName) throw Error("XPST0003: expected a type");
        a.name = Peek().text;
        ++pos_;
        if (Peek().kind == Tok::kLParen) {  // element(), node(), …
            ++pos_;
            Expect(Tok::kRParen, ")");
            a.name += "()";
        }
        if (Peek().kind == Tok::kQuestion || Peek().kind == Tok::kStar ||
            Peek().kind == Tok::kPlus) {
            a.type_optional = Peek().kind != Tok::kPlus;
            a.name += Peek().text;
            ++pos_;
        }
    }
    P InstanceOf() {
        P l = Castable();
        if (IsName("instance") && IsName("of", 1)) {
            pos_ += 2;
            P a = Make(K::kInstanceOf);
            a->kids.push_back(std::move(l));
            TypeName(*a);
            return a;
        }
        if (IsName("treat") && IsName("as", 1)) {
            pos_ += 2;
            Ast ignored;
            TypeName(ignored);
        }
        return l;
    }
    P Castable() {
        P l = Cast();
        if (IsName("castable") && IsName("as", 1)) {
            pos_ += 2;
            P a = Make(K::kCastable);
            a->kids.push_back(std::move(l));
            TypeName(*a);
            return a;
        }
        return l;
    }
    P Cast() {
        P l = Unary();
        if (IsName("cast") && IsName("as", 1)) {
            pos_ += 2;
            P a = Make(K::kCast);
            a->kids.push_back(std::move(l));
            TypeName(*a);
            return a;
        }
        return l;
    }
    P Unary() {
        bool negative = false, any = false;
        while (Peek().kind == Tok::kMinus || Peek().kind == Tok::kPlus) {
            if (Peek().kind == Tok::kMinus) negative = !negative;
            any = true;
            ++pos_;
        }
        P v = Path();
        if (!any) return v;
        P a = Make(K::kNeg);
        a->op = negative ? 1 : 0;
        a->kids.push_back(std::move(v));
        return a;
    }

    bool StepStarts() const {
        switch (Peek().kind) {
            case Tok::kName:
            case Tok::kStar:
            case Tok::kAt:
            case Tok::kDot:
            case Tok::kDotDot:
            case Tok::kVar:
            case Tok::kString:
            case Tok::kInteger:
            case Tok::kDecimal:
            case Tok::kDouble:
            case Tok::kLParen: return true;
            default: return false;
        }
    }
    P Path() {
        P path = Make(K::kPath);
        if (Peek().kind == Tok::kSlash) {
            ++pos_;
            path->root = 1;
            if (!StepStarts()) return path;
        } else if (Peek().kind == Tok::kDSlash) {
            ++pos_;
            path->root = 2;
        }
        path->deep.push_back(path->root == 2);
        path->kids.push_back(Step());
        while (Peek().kind == Tok::kSlash || Peek().kind == Tok::kDSlash) {
            path->deep.push_back(Peek().kind == Tok::kDSlash);
            ++pos_;
            path->kids.push_back(Step());
        }
        if (path->root == 0 && path->kids.size() == 1) return std::move(path->kids[0]);
        path->document_only = path->root != 0 && !UsesVariable(*path);
        // a//b[…] is a/descendant::b[…] when no predicate selects by position
        for (size_t i = 0; i < path->kids.size(); ++i) {
            Ast& s = *path->kids[i];
            bool d = path->deep[i] && s.kind == K::kStep && s.op == kChild && !s.any_positional;
            path->descendant.push_back(d);
            if (i == 0 && d && path->root == 2 && s.test == kNameTest) path->indexed_first = true;
        }
        return path;
    }
    void NodeTest(Ast& step) {
        const Token& t = Peek();
        if (t.kind == Tok::kStar) {
            step.test = kAnyName;
            ++pos_;
            return;
        }
        if (t.kind != Tok::kName) throw Error("XPST0003: expected a name at '" + t.text + "'");
        if (Peek(1).kind == Tok::kLParen) {
            static const std::pair<const char*, int> kinds[] = {{"node", kAnyNode},
                                                                {"text", kTextTest},
                                                                {"element", kElementTest},
                                                                {"attribute", kAttributeTest}};
            for (auto& [n, k] : kinds)
                if (t.text == n) {
                    step.test = k;
                    pos_ += 2;
                    if (Peek().kind == Tok::kStar) ++pos_;
                    Expect(Tok::kRParen, ")");
                    return;
                }
            throw Error("XPST0003: unknown kind test " + t.text);
        }
        ++pos_;
        std::string_view n = t.text;
        size_t colon = n.find(':');
        if (n.substr(0, 2) == "*:") {
            step.test = kAnyNs;
            step.local = std::string(n.substr(2));
        } else if (colon != std::string_view::npos) {
            step.ns = Resolve(n.substr(0, colon));
            if (n.substr(colon + 1) == "*")
                step.test = kNsAny;
            else
                step.test = kNameTest, step.local = std::string(n.substr(colon + 1));
        } else {
            step.test = kNameTest;
            step.local = std::string(n);
        }
        if (step.test == kNameTest) step.name_test = next_name_test++;
    }
    void Predicates(Ast& a) {
        while (Peek().kind == Tok::kLBracket) {
            const size_t begin = ++pos_;
            a.preds.push_back(Expr());
            Ast& p = *a.preds.back();
            if (!NotPositional(p)) a.any_positional = true;
            if (NotPositional(p) && !UsesVariable(p) && p.kind != K::kLiteral)
                p.memo = MemoNumber(begin, pos_);
            Expect(Tok::kRBracket, "]");
        }
    }
    // The same number for a predicate written alike (tokens, not blanks, count) in any
    // expression, so one rule's answer for a node serves every rule asking the same.
    uint32_t MemoNumber(size_t begin, size_t end) const {
        std::string key;
        for (size_t i = begin; i < end; ++i) {
            key += static_cast<char>(toks_[i].kind);
            key += toks_[i].text;
            key += '\x1f';
        }
        static std::mutex lock;
        static auto& numbers = *new std::unordered_map<std::string, uint32_t>;
        std::lock_guard<std::mutex> hold(lock);
        return numbers.emplace(std::move(key), static_cast<uint32_t>(numbers.size())).first->second;
    }
    P Step() {
        static const std::pair<const char*, int> axes[] = {
            {"child", kChild},
            {"descendant", kDescendant},
            {"descendant-or-self", kDescendantOrSelf},
            {"self", kSelf},
            {"parent", kParent},
            {"ancestor", kAncestor},
            {"ancestor-or-self", kAncestorOrSelf},
            {"attribute", kAttributeAxis},
            {"following-sibling", kFollowingSibling},
            {"preceding-sibling", kPrecedingSibling},
            {"following", kFollowing},
            {"preceding", kPreceding}};
        const Token& t = Peek();
        if (t.kind == Tok::kDotDot) {
            ++pos_;
            P s = Make(K::kStep);
            s->op = kParent;
            s->test = kAnyNode;
            Predicates(*s);
            return s;
        }
        if (t.kind == Tok::kAt) {
            ++pos_;
            P s = Make(K::kStep);
            s->op = kAttributeAxis;
            NodeTest(*s);
            Predicates(*s);
            return s;
        }
        if (t.kind == Tok::kName && Peek(1).kind == Tok::kColonColon) {
            P s = Make(K::kStep);
            bool found = false;
            for (auto& [n, a] : axes)
                if (t.text == n) s->op = a, found = true;
            if (!found) throw Error("XPST0003: unknown axis " + t.text);
            pos_ += 2;
            NodeTest(*s);
            Predicates(*s);
            return s;
        }
        bool kind_test =
            t.kind == Tok::kName && Peek(1).kind == Tok::kLParen &&
            (t.text == "node" || t.text == "text" || t.text == "element" || t.text == "attribute");
        if (t.kind == Tok::kStar || kind_test ||
            (t.kind == Tok::kName && Peek(1).kind != Tok::kLParen)) {
            P s = Make(K::kStep);
            s->op = kChild;
            NodeTest(*s);
            if (s->test == kAttributeTest) s->op = kAttributeAxis;
            Predicates(*s);
            return s;
        }
        P primary = Primary();
        if (Peek().kind != Tok::kLBracket) return primary;
        P f = Make(K::kFilter);
        f->kids.push_back(std::move(primary));
        Predicates(*f);
        return f;
    }
    P Primary() {
        const Token t = Peek();
        switch (t.kind) {
            case Tok::kString: {
                ++pos_;
                P a = Make(K::kLiteral);
                a->literal = Item::String(t.text);
                return a;
            }
            case Tok::kInteger:
            case Tok::kDecimal: {
                ++pos_;
                P a = Make(K::kLiteral);
                auto d = Decimal::Parse(t.text[0] == '.'       ? "0" + t.text
                                        : t.text.back() == '.' ? t.text + "0"
                                                               : t.text);
                if (!d) throw Error("XPST0003: bad number " + t.text);
                a->literal = t.kind == Tok::kInteger ? Item::Integer(*d) : Item::Dec(*d);
                return a;
            }
            case Tok::kDouble: {
                ++pos_;
                P a = Make(K::kLiteral);
                a->literal = Item::Double(std::strtod(t.text.c_str(), nullptr));
                return a;
            }
            case Tok::kVar: {
                ++pos_;
                P a = Make(K::kVar);
                a->name = t.text;
                return a;
            }
            case Tok::kDot: ++pos_; return Make(K::kContext);
            case Tok::kLParen: {
                ++pos_;
                if (Peek().kind == Tok::kRParen) {
                    ++pos_;
                    return Make(K::kEmpty);
                }
                P e = Expr();
                Expect(Tok::kRParen, ")");
                return e;
            }
            case Tok::kName: {
                ++pos_;
                Expect(Tok::kLParen, "(");
                P a = Make(K::kCall);
                a->name = t.text;
                auto it = Builtins().find(t.text);
                std::string_view n = t.text;
                if (it == Builtins().end() && n.substr(0, 3) == "fn:")
                    it = Builtins().find(n.substr(3));
                a->op = it == Builtins().end() ? kUser : it->second;
                if (Peek().kind != Tok::kRParen) {
                    while (true) {
                        a->kids.push_back(Single());
                        if (Peek().kind != Tok::kComma) break;
                        ++pos_;
                    }
                }
                Expect(Tok::kRParen, ")");
                if (a->op == kContains && !a->kids.empty()) a->codes = CodeList(*a->kids[0]);
                return a;
            }
            default: throw Error("XPST0003: unexpected '" + t.text + "'");
        }
    }

    std::vector<Token> toks_;
    size_t pos_ = 0;
    const Namespaces& ns_;
};

}  // namespace

Expression Compile(std::string_view text, const Namespaces& namespaces) {
    Expression e;
    e.tree_ = Parser(text, namespaces).Parse();
    return e;
}

// ---------------------------------------------------------------------------------------------
// Documents and nodes

DocumentIndex::DocumentIndex(const xml::Document& document) : document_(document) {
    all_.reserve(document.ElementCount());
    std::vector<const xml::Element*> stack;
    if (document.Root()) stack.push_back(document.Root());
    while (!stack.empty()) {
        const xml::Element* e = stack.back();
        stack.pop_back();
        all_.push_back(e);
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(*it);
    }
    element_names_.resize(all_.size());
    attribute_base_.resize(all_.size());
    for (const xml::Element* e : all_) {
        const uint32_t name = Intern(e->ns, e->local);
        element_names_[e->order] = name;
        by_name_[name].push_back(e);
        attribute_base_[e->order] = static_cast<uint32_t>(attribute_names_.size());
        for (const xml::Attribute& a : e->attributes)
            attribute_names_.push_back(Intern(a.ns, a.local));
    }
}

uint32_t DocumentIndex::Intern(std::string_view ns, std::string_view local) {
    auto& spaces = names_[local];
    for (const auto& [space, number] : spaces)
        if (space == ns) return number;
    const auto number = static_cast<uint32_t>(by_name_.size());
    spaces.emplace_back(ns, number);
    by_name_.emplace_back();
    return number;
}

uint32_t DocumentIndex::NameOf(std::string_view ns, std::string_view local) const {
    auto it = names_.find(local);
    if (it == names_.end()) return kNoName;
    for (const auto& [space, number] : it->second)
        if (space == ns) return number;
    return kNoName;
}

uint32_t DocumentIndex::LookUpTestName(uint32_t test, std::string_view ns,
                                       std::string_view local) const {
    if (test >= test_names_.size()) test_names_.resize(test + 64, kUnknown);
    return test_names_[test] = NameOf(ns, local);
}

const std::vector<const xml::Element*>& DocumentIndex::Named(std::string_view ns,
                                                             std::string_view local) const {
    const uint32_t name = NameOf(ns, local);
    return name == kNoName ? none_ : by_name_[name];
}

namespace {

uint64_t OrderKey(const Node& n) {
    switch (n.kind) {
        case Node::kDocument: return 0;
        case Node::kElement: return (uint64_t(n.element->order) + 1) << 20;
        case Node::kText: return ((uint64_t(n.element->order) + 1) << 20) | 1;
        case Node::kAttribute: return ((uint64_t(n.element->order) + 1) << 20) | (2 + n.attribute);
    }
    return 0;
}

void SortNodes(Sequence& s) {
    bool sorted = true;  // as a path or a union of paths mostly gives them
    for (size_t i = 1; i < s.size() && sorted; ++i)
        sorted = OrderKey(s[i - 1].node) < OrderKey(s[i].node);
    if (sorted) return;
    std::vector<std::pair<uint64_t, Node>> keys;
    keys.reserve(s.size());
    for (const Item& i : s) keys.emplace_back(OrderKey(i.node), i.node);
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    s.clear();
    for (size_t i = 0; i < keys.size(); ++i)
        if (i == 0 || keys[i].first != keys[i - 1].first) s.push_back(Item::Of(keys[i].second));
}

void SortNodes(std::vector<Node>& s) {
    std::sort(s.begin(), s.end(),
              [](const Node& a, const Node& b) { return OrderKey(a) < OrderKey(b); });
    s.erase(std::unique(s.begin(), s.end()), s.end());
}

Node ElementNode(const xml::Element* e) {
    return {Node::kElement, e, 0};
}

std::optional<Node> Parent(const Node& n) {
    if (n.kind == Node::kDocument) return std::nullopt;
    if (n.kind != Node::kElement) return ElementNode(n.element);
    if (n.element->parent) return ElementNode(n.element->parent);
    return Node{};
}

void AppendDescendants(const xml::Element* e, std::vector<Node>& out) {
    for (const xml::Element* c : e->children) {
        out.push_back(ElementNode(c));
        AppendDescendants(c, out);
    }
}

}  // namespace

std::string StringValue(const Item& item) {
    switch (item.type) {
        case Type::kNode:
            switch (item.node.kind) {
                case Node::kDocument: return "";  // not asked for by the rules
                case Node::kElement: return item.node.element->StringValue();
                case Node::kText: return item.node.element->text;
                case Node::kAttribute:
                    return item.node.element->attributes[item.node.attribute].value;
            }
            return "";
        case Type::kString:
        case Type::kUntyped:
        case Type::kDate: return item.text;
        case Type::kBoolean: return item.boolean ? "true" : "false";
        case Type::kInteger:
        case Type::kDecimal: return item.number.Text();
        case Type::kDouble: {
            double d = item.dbl;
            if (std::isnan(d)) return "NaN";
            if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
            if (d == 0) return std::signbit(d) ? "-0" : "0";
            char buf[64];
            double a = std::fabs(d);
            if (a >= 1e-6 && a < 1e6) {
                auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
                return std::string(buf, r.ptr);
            }
            auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
            std::string s(buf, r.ptr);  // 1.5e+07 -> 1.5E7
            size_t e = s.find('e');
            std::string mant = s.substr(0, e);
            if (mant.find('.') == std::string::npos) mant += ".0";
            int exp = std::atoi(s.c_str() + e + 1);
            return mant + "E" + std::to_string(exp);
        }
    }
    return "";
}

namespace {

Item Atomize(const Item& i) {
    if (i.type != Type::kNode) return i;
    return Item::String(StringValue(i), Type::kUntyped);
}

bool IsNumeric(Type t) {
    return t == Type::kInteger || t == Type::kDecimal || t == Type::kDouble;
}

std::string_view Trim(std::string_view s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<Decimal> ParseDecimal(std::string_view s, bool integer) {
    s = Trim(s);
    std::string t;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && (integer || c != '.'))
            return std::nullopt;
    if (std::count(s.begin(), s.end(), '.') > 1 || s == ".") return std::nullopt;
    t = std::string(s);
    if (t[0] == '.') t = "0" + t;
    if (t.back() == '.') t.pop_back();
    auto d = Decimal::Parse(t);
    if (d && negative) d = -*d;
    return d;
}

double ParseDouble(std::string_view s) {
    s = Trim(s);
    if (s == "NaN") return NAN;
    if (s == "INF" || s == "+INF") return INFINITY;
    if (s == "-INF") return -INFINITY;
    if (s.empty()) return NAN;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
    }
    if (!digits) return NAN;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t b = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        if (i == b) return NAN;
    }
    if (i != s.size()) return NAN;
    return std::strtod(std::string(s).c_str(), nullptr);
}

double ToDouble(const Item& i) {
    switch (i.type) {
        case Type::kDouble: return i.dbl;
        case Type::kInteger:
        case Type::kDecimal: return std::strtod(i.number.Text().c_str(), nullptr);
        case Type::kBoolean: return i.boolean ? 1 : 0;
        case Type::kNode: return ParseDouble(StringValue(i));
        default: return ParseDouble(i.text);
    }
}

Decimal DoubleToDecimal(double d) {
    if (std::isnan(d) || std::isinf(d)) throw Error("FOCA0002: no decimal for NaN or INF");
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    return *ParseDecimal(std::string_view(buf, r.ptr - buf), false);
}

bool LeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

std::optional<std::string> ParseDate(std::string_view s) {
    s = Trim(s);
    // yyyy-mm-dd with an optional time zone (Z or ±hh:mm)
    size_t i = 0;
    if (!s.empty() && s[0] == '-') return std::nullopt;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i < 4 || i + 6 > s.size() || s[i] != '-' || s[i + 3] != '-') return std::nullopt;
    auto two = [&](size_t p) -> int {
        if (!std::isdigit(static_cast<unsigned char>(s[p])) ||
            !std::isdigit(static_cast<unsigned char>(s[p + 1])))
            return -1;
        return (s[p] - '0') * 10 + (s[p + 1] - '0');
    };
    int y = std::atoi(std::string(s.substr(0, i)).c_str());
    int m = two(i + 1), d = two(i + 4);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return std::nullopt;
    if (d > days[m - 1] + (m == 2 && LeapYear(y) ? 1 : 0)) return std::nullopt;
    std::string_view tz = s.substr(i + 6);
    if (!tz.empty() && tz != "Z") {
        if (tz.size() != 6 || (tz[0] != '+' && tz[0] != '-') || tz[3] != ':') return std::nullopt;
    }
    return std::string(s.substr(0, i + 6));
}

bool TextOf(const Item& i, std::string_view& text);

Item CastTo(const Item& in, std::string_view type) {
    if ((in.type == Type::kNode || in.type == Type::kString || in.type == Type::kUntyped) &&
        (type == "xs:decimal" || type == "xs:integer")) {  // read in place, without a copy
        std::string_view text;
        std::string copy;
        if (!TextOf(in, text)) text = copy = StringValue(in);
        const bool integer = type == "xs:integer";
        auto d = ParseDecimal(text, integer);
        if (!d) throw Error("FORG0001: '" + std::string(text) + "' is no " + std::string(type));
        return integer ? Item::Integer(std::move(*d)) : Item::Dec(std::move(*d));
    }
    Item i = Atomize(in);
    if (type == "xs:string") return Item::String(StringValue(i));
    if (type == "xs:untypedAtomic") return Item::String(StringValue(i), Type::kUntyped);
    if (type == "xs:decimal" || type == "xs:integer") {
        bool integer = type == "xs:integer";
        if (i.type == Type::kDouble) {
            Decimal d = DoubleToDecimal(i.dbl);
            if (integer) {
                Decimal r = d.Round(0);
                if (r.Compare(d) * (d.Negative() ? -1 : 1) > 0)
                    r = d.Negative() ? r + Decimal::FromInt(1) : r - Decimal::FromInt(1);
                return Item::Integer(r);
            }
            return Item::Dec(d);
        }
        if (i.type == Type::kInteger || i.type == Type::kDecimal) {
            if (!integer) return Item::Dec(i.number);
            Decimal r = i.number.Round(0);  // truncate toward zero
            if (i.number.Negative() ? r < i.number : r > i.number)
                r = i.number.Negative() ? r + Decimal::FromInt(1) : r - Decimal::FromInt(1);
            return Item::Integer(r);
        }
        if (i.type == Type::kBoolean)
            return integer ? Item::Integer(Decimal::FromInt(i.boolean))
                           : Item::Dec(Decimal::FromInt(i.boolean));
        auto d = ParseDecimal(i.text, integer);
        if (!d) throw Error("FORG0001: '" + i.text + "' is no " + std::string(type));
        return integer ? Item::Integer(*d) : Item::Dec(*d);
    }
    if (type == "xs:double") return Item::Double(ToDouble(i));
    if (type == "xs:boolean") {
        if (IsNumeric(i.type))
            return Item::Bool(i.type == Type::kDouble ? (i.dbl != 0 && !std::isnan(i.dbl))
                                                      : !i.number.IsZero());
        if (i.type == Type::kBoolean) return i;
        std::string_view t = Trim(i.text);
        if (t == "true" || t == "1") return Item::Bool(true);
        if (t == "false" || t == "0") return Item::Bool(false);
        throw Error("FORG0001: '" + i.text + "' is no xs:boolean");
    }
    if (type == "xs:date") {
        if (i.type == Type::kDate) return i;
        auto d = ParseDate(StringValue(i));
        if (!d) throw Error("FORG0001: '" + StringValue(i) + "' is no xs:date");
        return Item::String(*d, Type::kDate);
    }
    throw Error("XPST0051: unknown type " + std::string(type));
}

// UTF-8 <-> code points
std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        char32_t cp;
        int n;
        if (c < 0x80)
            cp = c, n = 1;
        else if ((c >> 5) == 6)
            cp = c & 0x1f, n = 2;
        else if ((c >> 4) == 14)
            cp = c & 0x0f, n = 3;
        else
            cp = c & 0x07, n = 4;
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3f);
        out.push_back(cp);
        i += n;
    }
    return out;
}
void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80)
        out += char(cp);
    else if (cp < 0x800)
        out += char(0xc0 | (cp >> 6)), out += char(0x80 | (cp & 0x3f));
    else if (cp < 0x10000)
        out += char(0xe0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3f)),
            out += char(0x80 | (cp & 0x3f));
    else
        out += char(0xf0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 0x3f)),
            out += char(0x80 | ((cp >> 6) & 0x3f)), out += char(0x80 | (cp & 0x3f));
}
std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) Encode(c, out);
    return out;
}
size_t Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xc0) != 0x80;
    return n;
}

char32_t CaseMap(char32_t c, bool upper) {
    if (upper) {
        if ((c >= 'a' && c <= 'z') || (c >= 0xe0 && c <= 0xfe && c != 0xf7)) return c - 32;
        if (c >= 0x100 && c < 0x180 && (c & 1)) return c - 1;
    } else {
        if ((c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xde && c != 0xd7)) return c + 32;
        if (c >= 0x100 && c < 0x180 && !(c & 1)) return c + 1;
    }
    return c;
}

std::string NormalizeSpace(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < n) {
        while (i < n && ws(s[i])) ++i;
        size_t b = i;
        while (i < n && !ws(s[i])) ++i;
        if (i > b) {
            if (!out.empty()) out += ' ';
            out.append(s.data() + b, i - b);
        }
    }
    return out;
}

// XML Schema regular expressions (as XPath extends them) to ECMAScript: the class escapes of
// XML names have no ECMAScript counterpart and are spelled out for ASCII.
std::string TranslateRegex(std::string_view re) {
    std::string out;
    for (size_t i = 0; i < re.size(); ++i) {
        if (re[i] == '\\' && i + 1 < re.size()) {
            char c = re[i + 1];
            ++i;
            switch (c) {
                case 'i': out += "[A-Za-z_:]"; break;
                case 'I': out += "[^A-Za-z_:]"; break;
                case 'c': out += "[-A-Za-z0-9._:]"; break;
                case 'C': out += "[^-A-Za-z0-9._:]"; break;
                default: out += '\\', out += c;
            }
            continue;
        }
        out += re[i];
    }
    return out;
}

const std::regex& Regex(std::string_view pattern, std::string_view flags) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<std::regex>, std::less<>> cache;
    std::string key = std::string(flags) + '\x1f' + std::string(pattern);
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    auto syntax = std::regex::ECMAScript;
    if (flags.find('i') != std::string_view::npos) syntax |= std::regex::icase;
    std::unique_ptr<std::regex> r;
    try {
        r = std::make_unique<std::regex>(TranslateRegex(pattern), syntax);
    } catch (const std::regex_error&) {
        throw Error("FORX0002: bad regular expression " + std::string(pattern));
    }
    return *cache.emplace(key, std::move(r)).first->second;
}

std::string XPathReplacement(std::string_view repl) {  // $1 stays, \$ -> $$ for ECMAScript
    std::string out;
    for (size_t i = 0; i < repl.size(); ++i) {
        if (repl[i] == '\\' && i + 1 < repl.size()) {
            if (repl[i + 1] == '$')
                out += "$$";
            else
                out += repl[i + 1];
            ++i;
        } else {
            out += repl[i];
        }
    }
    return out;
}

// Comparison of two atomic values after XPath's promotion rules; general comparisons read an
// untyped value as the other side's type, value comparisons as a string.
int Compare(const Item& a0, const Item& b0, bool general, bool* unordered) {
    *unordered = false;
    // strings and untyped values compare as strings without a copy
    auto textual = [](Type t) { return t == Type::kString || t == Type::kUntyped; };
    if (textual(a0.type) && textual(b0.type)) {
        int c = a0.text.compare(b0.text);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (IsNumeric(a0.type) && IsNumeric(b0.type) && a0.type != Type::kDouble &&
        b0.type != Type::kDouble)
        return a0.number.Compare(b0.number);  // the usual case, without copies
    Item a = a0, b = b0;
    if (general) {
        if (a.type == Type::kUntyped && b.type != Type::kUntyped) {
            if (IsNumeric(b.type))
                a = Item::Double(ParseDouble(a.text));
            else if (b.type != Type::kString)
                a = CastTo(a, b.type == Type::kBoolean ? "xs:boolean" : "xs:date");
            else
                a.type = Type::kString;
        } else if (b.type == Type::kUntyped && a.type != Type::kUntyped) {
            if (IsNumeric(a.type))
                b = Item::Double(ParseDouble(b.text));
            else if (a.type != Type::kString)
                b = CastTo(b, a.type == Type::kBoolean ? "xs:boolean" : "xs:date");
            else
                b.type = Type::kString;
        }
    }
    if (a.type == Type::kUntyped) a.type = Type::kString;
    if (b.type == Type::kUntyped) b.type = Type::kString;
    if (IsNumeric(a.type) && IsNumeric(b.type)) {
        if (a.type == Type::kDouble || b.type == Type::kDouble) {
            double x = ToDouble(a), y = ToDouble(b);
            if (std::isnan(x) || std::isnan(y)) {
                *unordered = true;
                return 1;
            }
            return x < y ? -1 : x > y ? 1 : 0;
        }
        return a.number.Compare(b.number);
    }
    if (a.type == Type::kBoolean && b.type == Type::kBoolean)
        return int(a.boolean) - int(b.boolean);
    if ((a.type == Type::kString || a.type == Type::kDate) && a.type == b.type) {
        int c = a.text.compare(b.text);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    throw Error("XPTY0004: cannot compare these types");
}

bool Holds(int c, int op, bool unordered) {
    if (unordered) return op == kNe;
    switch (op) {
        case kEq: return c == 0;
        case kNe: return c != 0;
        case kLt: return c < 0;
        case kLe: return c <= 0;
        case kGt: return c > 0;
        default: return c >= 0;
    }
}

Item Numeric(const Item& in) {  // an operand of arithmetic
    Item i = Atomize(in);
    if (i.type == Type::kUntyped) return Item::Double(ParseDouble(i.text));
    if (!IsNumeric(i.type)) throw Error("XPTY0004: arithmetic on a non-number");
    return i;
}

Decimal Floor(const Decimal& d) {
    Decimal r = d.Round(0);
    return r > d ? r - Decimal::FromInt(1) : r;
}

Item ArithOp(int op, const Item& x, const Item& y) {
    // operands that are numbers already are used where they are
    Item converted_x, converted_y;
    const bool x_number = IsNumeric(x.type), y_number = IsNumeric(y.type);
    if (!x_number) converted_x = Numeric(x);
    if (!y_number) converted_y = Numeric(y);
    const Item& a = x_number ? x : converted_x;
    const Item& b = y_number ? y : converted_y;
    if (a.type == Type::kDouble || b.type == Type::kDouble) {
        double p = ToDouble(a), q = ToDouble(b);
        switch (op) {
            case kAdd: return Item::Double(p + q);
            case kSub: return Item::Double(p - q);
            case kMul: return Item::Double(p * q);
            case kDiv: return Item::Double(p / q);
            case kIDiv:
                if (q == 0 || std::isnan(p) || std::isnan(q)) throw Error("FOAR0001: idiv by zero");
                return Item::Integer(DoubleToDecimal(std::trunc(p / q)));
            default: return Item::Double(std::fmod(p, q));
        }
    }
    bool integers = a.type == Type::kInteger && b.type == Type::kInteger;
    auto wrap = [&](Decimal d) {
        return integers ? Item::Integer(std::move(d)) : Item::Dec(std::move(d));
    };
    switch (op) {
        case kAdd: return wrap(a.number + b.number);
        case kSub: return wrap(a.number - b.number);
        case kMul: return wrap(a.number * b.number);
        case kDiv: {
            if (b.number.IsZero()) throw Error("FOAR0001: division by zero");
            static const Decimal one = Decimal::FromInt(1);
            if (b.number == one) return Item::Dec(a.number);  // as a price ÷ its base quantity 1
            return Item::Dec(a.number.Divide(
                b.number, std::max({18, a.number.Decimals(), b.number.Decimals()})));
        }
        case kIDiv: {
            if (b.number.IsZero()) throw Error("FOAR0001: division by zero");
            Decimal q = a.number.Divide(b.number, 20);
            Decimal t = Floor(q.Negative() ? -q : q);
            return Item::Integer(q.Negative() ? -t : t);
        }
        default: {  // a - b × trunc(a / b)
            if (b.number.IsZero()) throw Error("FOAR0001: modulo by zero");
            if (integers && b.number.IntegerDigits() <= 17) {
                // digit by digit, as an IBAN's check (a 30-digit number mod 97) asks; the
                // remainder has the dividend's sign
                const std::string dividend = a.number.Text(), divisor = b.number.Text();
                const long long m = std::llabs(std::atoll(divisor.c_str()));
                long long r = 0;
                for (char c : dividend)
                    if (c != '-') r = (r * 10 + (c - '0')) % m;
                return Item::Integer(Decimal::FromInt(a.number.Negative() ? -r : r));
            }
            Decimal q = a.number.Divide(b.number, 20);
            Decimal t = Floor(q.Negative() ? -q : q);
            if (q.Negative()) t = -t;
            return wrap(a.number - b.number * t);
        }
    }
}

bool InstanceOf(const Item& i, std::string_view type) {
    if (type == "item()") return true;
    if (type == "node()") return i.type == Type::kNode;
    if (type == "element()") return i.type == Type::kNode && i.node.kind == Node::kElement;
    if (type == "attribute()") return i.type == Type::kNode && i.node.kind == Node::kAttribute;
    if (type == "xs:string") return i.type == Type::kString;
    if (type == "xs:untypedAtomic") return i.type == Type::kUntyped;
    if (type == "xs:boolean") return i.type == Type::kBoolean;
    if (type == "xs:integer") return i.type == Type::kInteger;
    if (type == "xs:decimal") return i.type == Type::kInteger || i.type == Type::kDecimal;
    if (type == "xs:double") return i.type == Type::kDouble;
    if (type == "xs:date") return i.type == Type::kDate;
    if (type == "xs:anyAtomicType") return i.type != Type::kNode;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Evaluator

// The text of a string, an untyped value or a node whose value needs no copy (an element without
// child elements, an attribute, a text node); false for anything else.
bool TextOf(const Item& i, std::string_view& text) {
    switch (i.type) {
        case Type::kString:
        case Type::kUntyped: text = i.text; return true;
        case Type::kNode:
            switch (i.node.kind) {
                case Node::kDocument: text = {}; return true;
                case Node::kText: text = i.node.element->text; return true;
                case Node::kAttribute:
                    text = i.node.element->attributes[i.node.attribute].value;
                    return true;
                case Node::kElement:
                    if (!i.node.element->children.empty()) return false;
                    text = i.node.element->text;
                    return true;
            }
            return false;
        default: return false;
    }
}

// Compare(…, general = true) of two items, nodes atomized, without copying their text.
int CompareGeneral(const Item& x, const Item& y, bool* unordered) {
    std::string_view xv, yv;
    const bool xt = TextOf(x, xv), yt = TextOf(y, yv);
    if (xt && yt) {
        *unordered = false;
        int c = xv.compare(yv);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // an untyped value against a number: read as xs:double
    const bool x_untyped = xt && x.type != Type::kString, y_untyped = yt && y.type != Type::kString;
    if ((x_untyped && IsNumeric(y.type)) || (y_untyped && IsNumeric(x.type))) {
        double a = x_untyped ? ParseDouble(xv) : ToDouble(x);
        double b = y_untyped ? ParseDouble(yv) : ToDouble(y);
        *unordered = std::isnan(a) || std::isnan(b);
        if (*unordered) return 1;
        return a < b ? -1 : a > b ? 1 : 0;
    }
    if (x.type == Type::kNode || y.type == Type::kNode)
        return Compare(Atomize(x), Atomize(y), true, unordered);
    return Compare(x, y, true, unordered);
}

struct Focus {
    const Item* item;
    size_t position, size;
};

class Evaluator {
public:
    explicit Evaluator(const Environment& env) : env_(env) {}
    // Match patterns by their steps' names alone, their predicates left out.
    bool names_only_ = false;

    Sequence Eval(const Ast& a, const Focus& f);
    bool Boolean(const Ast& a, const Focus& f) {
        switch (a.kind) {  // the usual tests, without a sequence for their value
            case K::kStep:
            case K::kPath: {
                int r = Exists(a, f);
                if (r >= 0) return r == 1;
                break;
            }
            case K::kAnd: return Boolean(*a.kids[0], f) && Boolean(*a.kids[1], f);
            case K::kOr: return Boolean(*a.kids[0], f) || Boolean(*a.kids[1], f);
            case K::kGeneral: return GeneralComparison(a, f);
            case K::kCall:
                if (a.op == kNot && a.kids.size() == 1) return !Boolean(*a.kids[0], f);
                if (a.op == kTrue) return true;
                if (a.op == kFalse) return false;
                if (a.op == kNormalizeSpace && a.kids.size() <= 1) return HasNonBlank(a, f);
                break;
            default: break;
        }
        return EffectiveBoolean(Eval(a, f));
    }
    // normalize-space(…) as a boolean: whether the string has anything but blanks.
    bool HasNonBlank(const Ast& a, const Focus& f) {
        Sequence argument;
        const Item* item = nullptr;
        if (a.kids.empty()) {
            item = &ContextItem(f);
        } else {
            argument = Eval(*a.kids[0], f);
            if (argument.size() > 1)
                throw Error("XPTY0004: a sequence where one value is expected");
            if (argument.empty()) return false;
            item = &argument[0];
        }
        std::string_view text;
        std::string copy;
        if (!TextOf(*item, text)) text = copy = StringValue(*item);
        return text.find_first_not_of(" \t\n\r") != std::string_view::npos;
    }
    // name() = 'p:local' without making the name.
    static bool NameIs(const xml::Element& e, std::string_view name) {
        if (e.prefix.empty()) return name == e.local;
        return name.size() == e.prefix.size() + 1 + e.local.size() &&
               name.substr(0, e.prefix.size()) == e.prefix && name[e.prefix.size()] == ':' &&
               name.substr(e.prefix.size() + 1) == e.local;
    }
    // A literal operand is used where it stands, the others' nodes are read without a copy.
    bool GeneralComparison(const Ast& a, const Focus& f) {
        if (a.op == kEq || a.op == kNe) {
            for (int side = 0; side < 2; ++side) {
                const Ast& name = *a.kids[side];
                const Ast& literal = *a.kids[1 - side];
                if (name.kind != K::kCall || name.op != kName || !name.kids.empty() ||
                    literal.kind != K::kLiteral || literal.literal.type != Type::kString ||
                    !f.item || f.item->type != Type::kNode || f.item->node.kind != Node::kElement)
                    continue;
                return NameIs(*f.item->node.element, literal.literal.text) == (a.op == kEq);
            }
        }
        // a path against a string or a number: its nodes are compared as they are found
        // (no comparison of these can fail, so the order they are met in does not matter)
        for (int side = 0; side < 2; ++side) {
            const Ast& literal = *a.kids[side];
            const Ast& path = *a.kids[1 - side];
            if (literal.kind != K::kLiteral || !PlainPath(path)) continue;
            const Type t = literal.literal.type;
            if (t != Type::kString && !IsNumeric(t)) continue;
            struct Against {
                const Item* literal;
                bool literal_left;
                int op;
            } against{&literal.literal, side == 0, a.op};
            Visit visit{[](void* context, const Node& node) {
                            const auto& w = *static_cast<const Against*>(context);
                            const Item item = Item::Of(node);
                            bool unordered;
                            int c = w.literal_left ? CompareGeneral(*w.literal, item, &unordered)
                                                   : CompareGeneral(item, *w.literal, &unordered);
                            return Holds(c, w.op, unordered);
                        },
                        &against};
            return PathExists(path, f, &visit);
        }
        Sequence l, r;
        const Item* left = &a.kids[0]->literal;
        const Item* right = &a.kids[1]->literal;
        size_t left_size = 1, right_size = 1;
        if (a.kids[0]->kind != K::kLiteral) {
            const Sequence& v = Operand(*a.kids[0], f, l);
            left = v.data(), left_size = v.size();
        }
        if (a.kids[1]->kind != K::kLiteral) {
            const Sequence& v = Operand(*a.kids[1], f, r);
            right = v.data(), right_size = v.size();
        }
        for (size_t i = 0; i < left_size; ++i)
            for (size_t j = 0; j < right_size; ++j) {
                bool unordered;
                int c = CompareGeneral(left[i], right[j], &unordered);
                if (Holds(c, a.op, unordered)) return true;
            }
        return false;
    }
    // Whether a path selects anything, without building its result: 1 or 0, or -1 when a step
    // is no axis step or a predicate may select by position.
    int Exists(const Ast& a, const Focus& f) {
        auto plain = [](const Ast& s) {
            return (s.kind == K::kStep && !s.any_positional) || NamedChildUnion(s);
        };
        if (a.kind == K::kStep) {
            if (!plain(a)) return -1;
            return ExistsFrom(a, nullptr, 0, ContextNode(f), nullptr) ? 1 : 0;
        }
        bool all_plain = true;
        for (const P& k : a.kids) all_plain = all_plain && plain(*k);
        if (a.document_only && env_.document_paths) {
            auto known = env_.document_paths->find(&a);
            if (known != env_.document_paths->end()) return known->second.empty() ? 0 : 1;
            if (!all_plain || !env_.document_exists) return DocumentPath(a).empty() ? 0 : 1;
            auto it = env_.document_exists->find(&a);
            if (it == env_.document_exists->end())
                it = env_.document_exists->emplace(&a, PathExists(a, f)).first;
            return it->second ? 1 : 0;
        }
        if (!all_plain) return -1;
        return PathExists(a, f) ? 1 : 0;
    }
    // A step or path that selects nodes without looking at their positions.
    static bool PlainPath(const Ast& a) {
        // a union of child steps by name, (a | b), as a step of a path
        auto plain = [](const Ast& s) {
            return (s.kind == K::kStep && !s.any_positional) || NamedChildUnion(s);
        };
        if (a.kind == K::kStep) return plain(a);
        if (a.kind != K::kPath) return false;
        for (const P& k : a.kids)
            if (!plain(*k)) return false;
        return true;
    }
    // A union of child steps by name that select by no position: (a | b).
    static bool NamedChildUnion(const Ast& a) {
        if (a.kind != K::kUnion) return false;
        for (const P& k : a.kids)
            if (k->kind != K::kStep || k->op != kChild || k->test != kNameTest || k->any_positional)
                return false;
        return true;
    }
    // A plain path that reaches each of its nodes once: child and attribute steps only, "//"
    // only before its first step when that is read from the index.
    static bool MeetsEachOnce(const Ast& a) {
        if (!PlainPath(a)) return false;
        auto down = [](const Ast& s) {
            return s.kind == K::kStep && (s.op == kChild || s.op == kAttributeAxis);
        };
        if (a.kind == K::kStep) return down(a);
        for (size_t i = 0; i < a.kids.size(); ++i) {
            if (!down(*a.kids[i])) return false;
            if (a.deep[i] && !(i == 0 && a.indexed_first)) return false;
        }
        return true;
    }
    // A path of child steps by name without predicates or "//".
    static bool ChildNamesOnly(const Ast& a) {
        for (size_t i = 0; i < a.kids.size(); ++i) {
            const Ast& s = *a.kids[i];
            if (s.kind != K::kStep || s.op != kChild || s.test != kNameTest || !s.preds.empty() ||
                a.deep[i])
                return false;
        }
        return !a.kids.empty();
    }
    void ChildrenByName(const Ast& a, size_t i, const xml::Element& e, Sequence& out) {
        const Ast& s = *a.kids[i];
        const uint32_t name = env_.index->TestName(s.name_test, s.ns, s.local);
        if (name == DocumentIndex::kNoName) return;
        for (const xml::Element* child : e.children) {
            if (env_.index->ElementName(*child) != name) continue;
            if (i + 1 == a.kids.size())
                out.push_back(Item::Of(ElementNode(child)));
            else
                ChildrenByName(a, i + 1, *child, out);
        }
    }
    // What a path's nodes are asked: null for "any node at all".
    struct Visit {
        bool (*accept)(void* context, const Node& node);
        void* context;
        bool operator()(const Node& n) const { return accept(context, n); }
    };
    // Exists for a path of plain steps: stops at the first node found (that `visit` accepts).
    bool PathExists(const Ast& a, const Focus& f, const Visit* visit = nullptr) {
        if (a.kind == K::kStep) return ExistsFrom(a, nullptr, 0, ContextNode(f), visit);
        if (a.kids.empty()) return !visit || (*visit)(Node{});  // "/"
        if (a.root == 0) return ExistsFrom(a, &a, 0, ContextNode(f), visit);
        if (a.indexed_first && env_.index) {
            const Ast& s = *a.kids[0];
            for (const xml::Element* e : env_.index->Named(s.ns, s.local)) {
                Node n = ElementNode(e);
                if (PredicatesHold(s, n) && ExistsFrom(a, &a, 1, n, visit)) return true;
            }
            return false;
        }
        return ExistsFrom(a, &a, 0, Node{}, visit);
    }
    const Sequence& DocumentPath(const Ast& a) {
        auto it = env_.document_paths->find(&a);
        if (it != env_.document_paths->end()) return it->second;
        Sequence value = EvalPath(a, Focus{nullptr, 0, 0});
        return env_.document_paths->emplace(&a, std::move(value)).first->second;
    }
    bool PredicatesHold(const Ast& step, const Node& n) {
        if (step.preds.empty()) return true;  // most steps: no item made for nothing
        Item ctx = Item::Of(n);
        for (const P& p : step.preds)
            if (!PredicateHolds(*p, ctx)) return false;
        return true;
    }
    // A predicate that depends on its node alone is evaluated once per element and document.
    bool PredicateHolds(const Ast& p, const Item& ctx) {
        auto* memo = env_.predicate_values;
        const Node& n = ctx.node;
        if (p.memo == kNoMemo || !memo || n.kind != Node::kElement || !env_.index ||
            !env_.index->Holds(n.element))
            return Boolean(p, Focus{&ctx, 1, 1});
        if (memo->size() <= p.memo) memo->resize(p.memo + 1);
        std::vector<int8_t>& known = (*memo)[p.memo];
        if (known.empty()) known.assign(env_.index->All().size(), -1);
        int8_t& value = known[n.element->order];
        if (value < 0) value = Boolean(p, Focus{&ctx, 1, 1}) ? 1 : 0;
        return value == 1;
    }
    // Steps i… of `path` (or the single step `single`) from n.
    bool ExistsFrom(const Ast& single, const Ast* path, size_t i, const Node& n,
                    const Visit* visit) {
        if (path && i == path->kids.size()) return !visit || (*visit)(n);
        const Ast& s = path ? *path->kids[i] : single;
        if (s.kind == K::kUnion) {  // (a | b): each of its child steps in turn
            std::vector<Node> contexts;
            if (path && path->deep[i])
                Axis(kDescendantOrSelf, n, contexts);
            else
                contexts.push_back(n);
            for (const Node& c : contexts)
                for (const P& k : s.kids)
                    if (StepExists(single, path, i, *k, c, visit)) return true;
            return false;
        }
        if (!(path && path->deep[i])) return StepExists(single, path, i, s, n, visit);
        if (n.kind == Node::kDocument && s.op == kAttributeAxis && env_.index) {
            // //@name: the attributes of every element, without a list of them
            for (const xml::Element* e : env_.index->All())
                for (uint32_t k = 0; k < e->attributes.size(); ++k)
                    if (Next(single, path, i, s, Node{Node::kAttribute, e, k}, visit)) return true;
            return false;
        }
        std::vector<Node> contexts;
        Axis(kDescendantOrSelf, n, contexts);
        for (const Node& c : contexts)
            if (StepExists(single, path, i, s, c, visit)) return true;
        return false;
    }
    // Whether x passes step s and the steps after it find a node.
    bool Next(const Ast& single, const Ast* path, size_t i, const Ast& s, const Node& x,
              const Visit* visit) {
        if (!Accept(s, x) || !PredicatesHold(s, x)) return false;
        if (!path) return !visit || (*visit)(x);
        return ExistsFrom(single, path, i + 1, x, visit);
    }
    bool StepExists(const Ast& single, const Ast* path, size_t i, const Ast& s, const Node& c,
                    const Visit* visit) {
        if (c.kind == Node::kElement) {
            const xml::Element* e = c.element;
            switch (s.op) {
                case kChild:
                    if (e->children.empty())  // its text, if any
                        return !e->text.empty() &&
                               Next(single, path, i, s, Node{Node::kText, e, 0}, visit);
                    if (s.test == kNameTest && env_.index && env_.index->Holds(e)) {
                        const uint32_t name = env_.index->TestName(s.name_test, s.ns, s.local);
                        if (name == DocumentIndex::kNoName) return false;
                        for (const xml::Element* child : e->children) {
                            if (env_.index->ElementName(*child) != name) continue;
                            const Node x = ElementNode(child);
                            if (!PredicatesHold(s, x)) continue;
                            if (path ? ExistsFrom(single, path, i + 1, x, visit)
                                     : (!visit || (*visit)(x)))
                                return true;
                        }
                        return false;
                    }
                    for (const xml::Element* child : e->children)
                        if (Next(single, path, i, s, ElementNode(child), visit)) return true;
                    return false;
                case kAttributeAxis:
                    for (uint32_t k = 0; k < e->attributes.size(); ++k)
                        if (Next(single, path, i, s, Node{Node::kAttribute, e, k}, visit))
                            return true;
                    return false;
                case kSelf: return Next(single, path, i, s, c, visit);
                case kParent:
                    return Next(single, path, i, s, e->parent ? ElementNode(e->parent) : Node{},
                                visit);
                default: break;
            }
        }
        std::vector<Node> nodes;
        Axis(s.op, c, nodes);
        for (const Node& x : nodes)
            if (Next(single, path, i, s, x, visit)) return true;
        return false;
    }
    bool MatchPattern(const Ast& a, const Node& n);

private:
    const Item& ContextItem(const Focus& f) {
        if (!f.item) throw Error("XPDY0002: no context item");
        return *f.item;
    }
    const Node& ContextNode(const Focus& f) {
        const Item& i = ContextItem(f);
        if (i.type != Type::kNode) throw Error("XPTY0020: the context item is no node");
        return i.node;
    }
    // An operand's value: a variable's or a document path's where it is kept, anything else
    // evaluated into `holder`.
    const Sequence& Operand(const Ast& a, const Focus& f, Sequence& holder) {
        if (a.kind == K::kVar) return Variable(a.name);
        if (a.kind == K::kPath && a.document_only && env_.document_paths) return DocumentPath(a);
        holder = Eval(a, f);
        return holder;
    }
    const Sequence& Variable(const std::string& name) {
        for (auto it = locals_.rbegin(); it != locals_.rend(); ++it)
            if (it->first == name) return *it->second;
        const Sequence* s = env_.variable ? env_.variable(name) : nullptr;
        if (!s) throw Error("XPST0008: unknown variable $" + name);
        return *s;
    }
    bool TestNode(const Ast& step, const Node& n, bool attribute_axis) const {
        if (attribute_axis != (n.kind == Node::kAttribute)) return false;
        if (step.test == kNameTest && env_.index && env_.index->Holds(n.element)) {
            const uint32_t name = env_.index->TestName(step.name_test, step.ns, step.local);
            if (n.kind == Node::kElement) return env_.index->ElementName(*n.element) == name;
            if (n.kind == Node::kAttribute)
                return env_.index->AttributeName(*n.element, n.attribute) == name;
            return false;
        }
        std::string_view ns, local;
        if (n.kind == Node::kElement)
            ns = n.element->ns, local = n.element->local;
        else if (n.kind == Node::kAttribute) {
            const auto& at = n.element->attributes[n.attribute];
            ns = at.ns, local = at.local;
        }
        switch (step.test) {
            case kAnyNode: return true;
            case kTextTest: return n.kind == Node::kText;
            case kElementTest: return n.kind == Node::kElement;
            case kAttributeTest: return n.kind == Node::kAttribute;
            case kAnyName: return n.kind == Node::kElement || n.kind == Node::kAttribute;
            case kNsAny:
                return (n.kind == Node::kElement || n.kind == Node::kAttribute) && ns == step.ns;
            case kAnyNs:
                return (n.kind == Node::kElement || n.kind == Node::kAttribute) &&
                       local == step.local;
            default:
                return (n.kind == Node::kElement || n.kind == Node::kAttribute) &&
                       local == step.local && ns == step.ns;
        }
    }
    bool Accept(const Ast& step, const Node& n) const {
        bool attr_axis = step.op == kAttributeAxis;
        if (attr_axis) return n.kind == Node::kAttribute && TestNode(step, n, true);
        if (n.kind == Node::kAttribute) {
            return (step.op == kSelf || step.op == kAncestorOrSelf ||
                    step.op == kDescendantOrSelf) &&
                   (step.test == kAnyNode || step.test == kAttributeTest);
        }
        if (n.kind == Node::kDocument) return step.test == kAnyNode;
        return TestNode(step, n, false);
    }
    void Axis(int axis, const Node& n, std::vector<Node>& out) {
        auto children = [&](const Node& p, std::vector<Node>& o) {
            if (p.kind == Node::kDocument) {
                if (env_.index && env_.index->document().Root())
                    o.push_back(ElementNode(env_.index->document().Root()));
            } else if (p.kind == Node::kElement) {
                if (!p.element->text.empty() && p.element->children.empty())
                    o.push_back({Node::kText, p.element, 0});
                for (const xml::Element* c : p.element->children) o.push_back(ElementNode(c));
            }
        };
        switch (axis) {
            case kChild: children(n, out); break;
            case kDescendant:
            case kDescendantOrSelf:
                if (axis == kDescendantOrSelf) out.push_back(n);
                if (n.kind == Node::kDocument) {
                    if (env_.index && env_.index->document().Root()) {
                        out.push_back(ElementNode(env_.index->document().Root()));
                        AppendDescendants(env_.index->document().Root(), out);
                    }
                } else if (n.kind == Node::kElement) {
                    if (!n.element->text.empty() && n.element->children.empty())
                        out.push_back({Node::kText, n.element, 0});
                    AppendDescendants(n.element, out);
                }
                break;
            case kSelf: out.push_back(n); break;
            case kParent:
                if (auto p = Parent(n)) out.push_back(*p);
                break;
            case kAncestor:
            case kAncestorOrSelf: {  // nearest first
                if (axis == kAncestorOrSelf) out.push_back(n);
                for (auto p = Parent(n); p; p = Parent(*p)) out.push_back(*p);
                break;
            }
            case kAttributeAxis:
                if (n.kind == Node::kElement)
                    for (uint32_t i = 0; i < n.element->attributes.size(); ++i)
                        out.push_back({Node::kAttribute, n.element, i});
                break;
            case kFollowingSibling:
            case kPrecedingSibling: {
                if (n.kind != Node::kElement || !n.element->parent) break;
                const auto& sib = n.element->parent->children;
                auto it = std::lower_bound(sib.begin(), sib.end(), n.element,
                                           [](const xml::Element* a, const xml::Element* b) {
                                               return a->order < b->order;
                                           });
                if (axis == kFollowingSibling) {
                    for (auto j = it + 1; j < sib.end(); ++j) out.push_back(ElementNode(*j));
                } else {
                    for (auto j = it; j != sib.begin();)
                        out.push_back(ElementNode(*--j));  // nearest first
                }
                break;
            }
            case kFollowing:
            case kPreceding: {
                if (!env_.index) break;
                Node self = n.kind == Node::kElement    ? n
                            : n.kind == Node::kDocument ? n
                                                        : ElementNode(n.element);
                if (self.kind == Node::kDocument) break;
                const xml::Element* e = self.element;
                const auto& all = env_.index->All();
                if (axis == kFollowing) {
                    // after e and not a descendant of it
                    uint32_t last = e->order;
                    std::vector<Node> desc;
                    AppendDescendants(e, desc);
                    if (!desc.empty()) last = desc.back().element->order;
                    for (const xml::Element* x : all)
                        if (x->order > last) out.push_back(ElementNode(x));
                } else {
                    std::vector<const xml::Element*> anc;
                    for (const xml::Element* p = e->parent; p; p = p->parent) anc.push_back(p);
                    for (auto it = all.rbegin(); it != all.rend(); ++it) {
                        const xml::Element* x = *it;
                        if (x->order >= e->order) continue;
                        if (std::find(anc.begin(), anc.end(), x) != anc.end()) continue;
                        out.push_back(ElementNode(x));
                    }
                }
                break;
            }
        }
    }
    static bool Reverse(int axis) {
        return axis == kParent || axis == kAncestor || axis == kAncestorOrSelf ||
               axis == kPrecedingSibling || axis == kPreceding;
    }
    // Filters by predicates in sequence order: a number selects by position.
    void ApplyPredicates(const std::vector<P>& preds, Sequence& items) {
        for (const P& pred : preds) {
            Sequence kept;
            size_t n = items.size();
            for (size_t i = 0; i < n; ++i) {
                Focus f{&items[i], i + 1, n};
                Sequence v = Eval(*pred, f);
                bool keep;
                if (v.size() == 1 && IsNumeric(v[0].type))
                    keep = ToDouble(v[0]) == double(i + 1);
                else
                    keep = EffectiveBoolean(v);
                if (keep) kept.push_back(std::move(items[i]));
            }
            items.swap(kept);
        }
    }
    Sequence Step(const Ast& s, const Node& n, bool as_descendant) {
        if (s.op == kChild && !as_descendant && n.kind == Node::kElement &&
            !n.element->children.empty()) {
            Sequence out;
            if (s.test == kNameTest && env_.index && env_.index->Holds(n.element)) {
                const uint32_t name = env_.index->TestName(s.name_test, s.ns, s.local);
                if (name == DocumentIndex::kNoName) return out;
                for (const xml::Element* c : n.element->children)
                    if (env_.index->ElementName(*c) == name)
                        out.push_back(Item::Of(ElementNode(c)));
                ApplyPredicates(s.preds, out);
                return out;
            }
            for (const xml::Element* c : n.element->children) {
                Node x = ElementNode(c);
                if (Accept(s, x)) out.push_back(Item::Of(x));
            }
            ApplyPredicates(s.preds, out);
            return out;
        }
        std::vector<Node> nodes;
        Axis(as_descendant ? kDescendant : s.op, n, nodes);
        Sequence out;
        for (const Node& x : nodes)
            if (Accept(s, x)) out.push_back(Item::Of(x));
        ApplyPredicates(s.preds, out);
        if (Reverse(s.op)) std::reverse(out.begin(), out.end());
        return out;
    }
    Sequence EvalPath(const Ast& a, const Focus& f);
    void StepNodes(const Ast& s, const Node& n, bool as_descendant, std::vector<Node>& out);
    Sequence Call(const Ast& a, const Focus& f);
    bool MatchSteps(const Ast& path, size_t i, const Node& n);
    bool MatchStep(const Ast& step, const Node& n);

    const Environment& env_;
    std::vector<std::pair<std::string, const Sequence*>> locals_;
    std::list<Sequence> values_;  // stable addresses; no allocation until used
};

// The nodes a step selects from n, appended to out in document order.
void Evaluator::StepNodes(const Ast& s, const Node& n, bool as_descendant, std::vector<Node>& out) {
    if (s.any_positional) {  // the predicates need the step's own sequence
        for (const Item& x : Step(s, n, as_descendant)) out.push_back(x.node);
        return;
    }
    const size_t begin = out.size();
    auto add = [&](const Node& x) {
        if (Accept(s, x) && PredicatesHold(s, x)) out.push_back(x);
    };
    if (s.op == kChild && !as_descendant && n.kind == Node::kElement &&
        !n.element->children.empty()) {
        if (s.test == kNameTest && env_.index && env_.index->Holds(n.element)) {
            const uint32_t name = env_.index->TestName(s.name_test, s.ns, s.local);
            if (name == DocumentIndex::kNoName) return;
            for (const xml::Element* c : n.element->children)
                if (env_.index->ElementName(*c) == name) {
                    const Node x = ElementNode(c);
                    if (PredicatesHold(s, x)) out.push_back(x);
                }
            return;
        }
        for (const xml::Element* c : n.element->children) add(ElementNode(c));
        return;
    }
    if (s.op == kAttributeAxis && n.kind == Node::kElement) {
        for (uint32_t k = 0; k < n.element->attributes.size(); ++k)
            add(Node{Node::kAttribute, n.element, k});
        return;
    }
    std::vector<Node> nodes;
    Axis(as_descendant ? kDescendant : s.op, n, nodes);
    for (const Node& x : nodes) add(x);
    if (Reverse(s.op)) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end());
}

// Nodes are carried from step to step as nodes; items are made once, for the result.
Sequence Evaluator::EvalPath(const Ast& a, const Focus& f) {
    if (a.root == 0 && env_.index && f.item && f.item->type == Type::kNode &&
        f.item->node.kind == Node::kElement && env_.index->Holds(f.item->node.element) &&
        ChildNamesOnly(a)) {
        // ram:a/ram:b from an element, the usual operand: its nodes, found depth first, are in
        // document order already
        Sequence out;
        ChildrenByName(a, 0, *f.item->node.element, out);
        return out;
    }
    std::vector<Node> current, next;
    // whether `current` is in document order with no node inside another: then child and
    // attribute steps keep that order without sorting
    bool flat = true;
    size_t first = 0;
    if (a.root != 0) {
        if (a.indexed_first && env_.index) {
            const Ast& s = *a.kids[0];
            const auto& named = env_.index->Named(s.ns, s.local);
            if (s.any_positional) {
                Sequence items;
                for (const xml::Element* e : named) items.push_back(Item::Of(ElementNode(e)));
                ApplyPredicates(s.preds, items);
                for (const Item& x : items) current.push_back(x.node);
            } else {
                for (const xml::Element* e : named)
                    if (PredicatesHold(s, ElementNode(e))) current.push_back(ElementNode(e));
            }
            first = 1;
            flat = false;  // an element of that name may hold another
        } else {
            current.push_back(Node{});
        }
    } else {
        const Item& context = ContextItem(f);
        if (context.type != Type::kNode && !a.kids.empty())
            throw Error("XPTY0019: a path step over a non-node");
        current.push_back(context.node);
    }
    for (size_t i = first; i < a.kids.size(); ++i) {
        const Ast& s = *a.kids[i];
        bool deep = a.deep[i], as_desc = i < a.descendant.size() && a.descendant[i];
        next.clear();
        if (deep && !as_desc && NamedChildUnion(s) && env_.index && current.size() == 1 &&
            current[0].kind == Node::kDocument) {
            // //(a|b): every element of either name (each has a parent, the document's root
            // element the document itself), read from the index
            for (const P& k : s.kids)
                for (const xml::Element* e : env_.index->Named(k->ns, k->local))
                    if (PredicatesHold(*k, ElementNode(e))) next.push_back(ElementNode(e));
            SortNodes(next);
            flat = false;
        } else if (s.kind != K::kStep) {
            // an expression as a step: it may give values, which end the path
            Sequence values;
            bool atomic = false;
            for (size_t k = 0; k < current.size(); ++k) {
                std::vector<Node> contexts;
                if (deep && !as_desc)
                    Axis(kDescendantOrSelf, current[k], contexts);
                else
                    contexts.push_back(current[k]);
                for (const Node& c : contexts) {
                    Item context = Item::Of(c);
                    Focus inner{&context, k + 1, current.size()};
                    for (Item& x : Eval(s, inner)) {
                        if (x.type != Type::kNode) atomic = true;
                        values.push_back(std::move(x));
                    }
                }
            }
            if (atomic) {
                if (i + 1 < a.kids.size() && !values.empty())
                    throw Error("XPTY0019: a path step over a non-node");
                if (i + 1 == a.kids.size()) return values;
            }
            for (const Item& x : values) next.push_back(x.node);
            if (current.size() > 1 || deep) SortNodes(next);
            flat = false;
        } else {
            for (const Node& c : current) {
                if (deep && !as_desc) {
                    std::vector<Node> descendants;
                    Axis(kDescendantOrSelf, c, descendants);
                    for (const Node& d : descendants) StepNodes(s, d, false, next);
                } else {
                    StepNodes(s, c, as_desc, next);
                }
            }
            const bool keeps_order =
                flat && !deep && !as_desc && (s.op == kChild || s.op == kAttributeAxis);
            if (!keeps_order && (current.size() > 1 || deep)) SortNodes(next);
            flat = keeps_order;
        }
        current.swap(next);
    }
    Sequence out;
    out.reserve(current.size());
    for (const Node& n : current) out.push_back(Item::Of(n));
    return out;
}

bool EffectiveBooleanImpl(const Sequence& s) {
    if (s.empty()) return false;
    if (s[0].type == Type::kNode) return true;
    if (s.size() > 1) throw Error("FORG0006: effective boolean value of a sequence of values");
    const Item& i = s[0];
    switch (i.type) {
        case Type::kBoolean: return i.boolean;
        case Type::kString:
        case Type::kUntyped: return !i.text.empty();
        case Type::kInteger:
        case Type::kDecimal: return !i.number.IsZero();
        case Type::kDouble: return i.dbl != 0 && !std::isnan(i.dbl);
        default: throw Error("FORG0006: no effective boolean value");
    }
}

Sequence One(Item i) {
    Sequence s;
    s.push_back(std::move(i));  // moved, where a list of one would copy it
    return s;
}

Sequence Evaluator::Eval(const Ast& a, const Focus& f) {
    switch (a.kind) {
        case K::kLiteral: return One(a.literal);
        case K::kEmpty: return {};
        case K::kVar: return Variable(a.name);
        case K::kContext: return One(ContextItem(f));
        case K::kComma: {
            Sequence out;
            for (auto& k : a.kids) {
                Sequence v = Eval(*k, f);
                out.insert(out.end(), std::make_move_iterator(v.begin()),
                           std::make_move_iterator(v.end()));
            }
            return out;
        }
        case K::kLet:
        case K::kFor:
        case K::kSome:
        case K::kEvery: {
            size_t bindings = a.names.size();
            Sequence out;
            bool found = a.kind == K::kEvery;
            // nested iteration over the bindings
            std::function<bool(size_t)> loop = [&](size_t b) -> bool {
                if (b == bindings) {
                    const Ast& body = *a.kids.back();
                    if (a.kind == K::kFor || a.kind == K::kLet) {
                        Sequence v = Eval(body, f);
                        out.insert(out.end(), std::make_move_iterator(v.begin()),
                                   std::make_move_iterator(v.end()));
                        return true;
                    }
                    bool t = Boolean(body, f);
                    if (a.kind == K::kSome && t) {
                        found = true;
                        return false;
                    }
                    if (a.kind == K::kEvery && !t) {
                        found = false;
                        return false;
                    }
                    return true;
                }
                Sequence domain = Eval(*a.kids[b], f);
                if (a.kind == K::kLet) {
                    values_.push_back(std::move(domain));
                    locals_.emplace_back(a.names[b], &values_.back());
                    bool go = loop(b + 1);
                    locals_.pop_back();
                    values_.pop_back();
                    return go;
                }
                for (Item& x : domain) {
                    values_.push_back(One(std::move(x)));
                    locals_.emplace_back(a.names[b], &values_.back());
                    bool go = loop(b + 1);
                    locals_.pop_back();
                    values_.pop_back();
                    if (!go) return false;
                }
                return true;
            };
            loop(0);
            if (a.kind == K::kSome || a.kind == K::kEvery) return One(Item::Bool(found));
            return out;
        }
        case K::kIf: return Boolean(*a.kids[0], f) ? Eval(*a.kids[1], f) : Eval(*a.kids[2], f);
        case K::kOr: return One(Item::Bool(Boolean(*a.kids[0], f) || Boolean(*a.kids[1], f)));
        case K::kAnd: return One(Item::Bool(Boolean(*a.kids[0], f) && Boolean(*a.kids[1], f)));
        case K::kGeneral: return One(Item::Bool(GeneralComparison(a, f)));
        case K::kValue: {
            Sequence lh, rh;
            const Sequence& l = Operand(*a.kids[0], f, lh);
            const Sequence& r = Operand(*a.kids[1], f, rh);
            if (l.empty() || r.empty()) return {};
            if (l.size() > 1 || r.size() > 1)
                throw Error("XPTY0004: value comparison of a sequence");
            bool unordered;
            int c = Compare(Atomize(l[0]), Atomize(r[0]), false, &unordered);
            return One(Item::Bool(Holds(c, a.op, unordered)));
        }
        case K::kIs: {
            Sequence l = Eval(*a.kids[0], f), r = Eval(*a.kids[1], f);
            if (l.empty() || r.empty()) return {};
            return One(Item::Bool(l[0].type == Type::kNode && r[0].type == Type::kNode &&
                                  l[0].node == r[0].node));
        }
        case K::kRange: {
            Sequence l = Eval(*a.kids[0], f), r = Eval(*a.kids[1], f);
            if (l.empty() || r.empty()) return {};
            Item x = CastTo(l[0], "xs:integer"), y = CastTo(r[0], "xs:integer");
            long long from = std::atoll(x.number.Text().c_str()),
                      to = std::atoll(y.number.Text().c_str());
            if (to - from > 10'000'000) throw Error("XPDY0130: range too large");
            Sequence out;
            for (long long i = from; i <= to; ++i)
                out.push_back(Item::Integer(Decimal::FromInt(i)));
            return out;
        }
        case K::kArith: {
            Sequence lh, rh;
            const Sequence& l = Operand(*a.kids[0], f, lh);
            const Sequence& r = Operand(*a.kids[1], f, rh);
            if (l.empty() || r.empty()) return {};
            if (l.size() > 1 || r.size() > 1) throw Error("XPTY0004: arithmetic on a sequence");
            return One(ArithOp(a.op, l[0], r[0]));
        }
        case K::kNeg: {
            Sequence v = Eval(*a.kids[0], f);
            if (v.empty()) return {};
            if (v.size() > 1) throw Error("XPTY0004: arithmetic on a sequence");
            Item n = Numeric(v[0]);
            if (a.op) {
                if (n.type == Type::kDouble)
                    n.dbl = -n.dbl;
                else
                    n.number = -n.number;
            }
            return One(n);
        }
        case K::kUnion:
        case K::kIntersect:
        case K::kExcept: {
            Sequence l = Eval(*a.kids[0], f), r = Eval(*a.kids[1], f);
            for (auto* s : {&l, &r})
                for (auto& x : *s)
                    if (x.type != Type::kNode) throw Error("XPTY0004: union of non-nodes");
            if (a.kind == K::kUnion) {
                l.insert(l.end(), r.begin(), r.end());
                SortNodes(l);
                return l;
            }
            Sequence out;
            for (auto& x : l) {
                bool in = std::any_of(r.begin(), r.end(),
                                      [&](const Item& y) { return y.node == x.node; });
                if (in == (a.kind == K::kIntersect)) out.push_back(x);
            }
            SortNodes(out);
            return out;
        }
        case K::kInstanceOf: {
            Sequence v = Eval(*a.kids[0], f);
            std::string_view t = a.name;
            char occ = 0;
            if (!t.empty() && (t.back() == '?' || t.back() == '*' || t.back() == '+'))
                occ = t.back(), t.remove_suffix(1);
            if (v.empty()) return One(Item::Bool(occ == '?' || occ == '*'));
            if (v.size() > 1 && occ != '*' && occ != '+') return One(Item::Bool(false));
            for (auto& x : v)
                if (!InstanceOf(x, t)) return One(Item::Bool(false));
            return One(Item::Bool(true));
        }
        case K::kCastable:
        case K::kCast: {
            Sequence holder;
            const Sequence& v = Operand(*a.kids[0], f, holder);
            std::string_view t = a.name;
            if (!t.empty() && t.back() == '?') t.remove_suffix(1);
            if (v.size() > 1) {
                if (a.kind == K::kCastable) return One(Item::Bool(false));
                throw Error("XPTY0004: cast of a sequence");
            }
            if (v.empty()) {
                if (a.kind == K::kCastable) return One(Item::Bool(a.type_optional));
                if (a.type_optional) return {};
                throw Error("XPTY0004: cast of an empty sequence");
            }
            if (a.kind == K::kCast) return One(CastTo(v[0], t));
            try {
                CastTo(v[0], t);
                return One(Item::Bool(true));
            } catch (const Error&) {
                return One(Item::Bool(false));
            }
        }
        case K::kPath:
            if (a.document_only && env_.document_paths) return DocumentPath(a);
            return EvalPath(a, f);
        case K::kStep: return Step(a, ContextNode(f), false);
        case K::kFilter: {
            Sequence v = Eval(*a.kids[0], f);
            ApplyPredicates(a.preds, v);
            return v;
        }
        case K::kCall: return Call(a, f);
    }
    return {};
}

std::string Str(const Sequence& s) {  // the string of an optional single item
    if (s.empty()) return "";
    if (s.size() > 1) throw Error("XPTY0004: a sequence where one value is expected");
    return StringValue(s[0]);
}

Sequence Evaluator::Call(const Ast& a, const Focus& f) {
    if ((a.op == kExists || a.op == kEmptyFn) && a.kids.size() == 1 &&
        (a.kids[0]->kind == K::kStep || a.kids[0]->kind == K::kPath)) {
        int r = Exists(*a.kids[0], f);
        if (r >= 0) return One(Item::Bool((r == 1) == (a.op == kExists)));
    }
    if (a.op == kCount && a.kids.size() == 1 && MeetsEachOnce(*a.kids[0])) {
        long long count = 0;
        Visit visit{[](void* counter, const Node&) {
                        ++*static_cast<long long*>(counter);
                        return false;
                    },
                    &count};
        PathExists(*a.kids[0], f, &visit);
        return One(Item::Integer(Decimal::FromInt(count)));
    }
    if ((a.op == kToDecimal || a.op == kToInteger || a.op == kToDate || a.op == kToString ||
         a.op == kToDouble || a.op == kToBoolean) &&
        a.kids.size() == 1) {  // a variable converted without copying it first
        Sequence holder;
        const Sequence& v = Operand(*a.kids[0], f, holder);
        if (v.empty()) return {};
        if (v.size() > 1) throw Error("XPTY0004: " + a.name + " of a sequence");
        return One(CastTo(v[0], a.name));
    }
    // functions that read their arguments as strings see a literal where it stands
    const bool as_strings = a.op == kContains || a.op == kStartsWith || a.op == kEndsWith ||
                            a.op == kNormalizeSpace || a.op == kStringLength ||
                            a.op == kUpperCase || a.op == kLowerCase;
    std::vector<Sequence> args;
    if (a.op != kUser && a.op != kNot) {
        args.reserve(a.kids.size());
        for (auto& k : a.kids)
            args.push_back(as_strings && k->kind == K::kLiteral ? Sequence() : Eval(*k, f));
    }
    auto arity = [&](size_t lo, size_t hi) {
        if (a.kids.size() < lo || a.kids.size() > hi)
            throw Error("XPST0017: " + a.name + " with " + std::to_string(a.kids.size()) +
                        " arguments");
    };
    auto str_arg = [&](size_t i) -> std::string {
        if (i < args.size()) return Str(args[i]);
        return StringValue(ContextItem(f));
    };
    std::string copies[2];  // of values that cannot be seen in place
    auto view_arg = [&](size_t i) -> std::string_view {
        const Item* item;
        if (i < args.size() && as_strings && a.kids[i]->kind == K::kLiteral) {
            item = &a.kids[i]->literal;
        } else if (i < args.size()) {
            if (args[i].empty()) return {};
            if (args[i].size() > 1) throw Error("XPTY0004: a sequence where one value is expected");
            item = &args[i][0];
        } else {
            item = &ContextItem(f);
        }
        std::string_view text;
        if (TextOf(*item, text)) return text;
        return copies[i] = StringValue(*item);
    };
    auto node_arg = [&](size_t i) -> std::optional<Node> {
        if (i < args.size()) {
            if (args[i].empty()) return std::nullopt;
            if (args[i][0].type != Type::kNode)
                throw Error("XPTY0004: " + a.name + " of a non-node");
            return args[i][0].node;
        }
        return ContextNode(f);
    };
    auto num_arg = [&](size_t i) -> std::optional<Item> {
        if (args[i].empty()) return std::nullopt;
        if (args[i].size() > 1) throw Error("XPTY0004: " + a.name + " of a sequence");
        return Numeric(args[i][0]);
    };
    auto B = [](bool b) { return One(Item::Bool(b)); };
    switch (a.op) {
        case kUser: {
            for (auto& k : a.kids) args.push_back(Eval(*k, f));
            Sequence result;
            if (!env_.function || !env_.function(a.name, args, result))
                throw Error("XPST0017: unknown function " + a.name);
            return result;
        }
        case kNot: arity(1, 1); return B(!Boolean(*a.kids[0], f));
        case kBoolean: arity(1, 1); return B(EffectiveBoolean(args[0]));
        case kTrue: return B(true);
        case kFalse: return B(false);
        case kExists: arity(1, 1); return B(!args[0].empty());
        case kEmptyFn: arity(1, 1); return B(args[0].empty());
        case kCount:
            arity(1, 1);
            return One(Item::Integer(Decimal::FromInt(static_cast<long long>(args[0].size()))));
        case kNormalizeSpace: arity(0, 1); return One(Item::String(NormalizeSpace(view_arg(0))));
        case kString: arity(0, 1); return One(Item::String(str_arg(0)));
        case kData: {
            Sequence out;
            for (auto& x : args[0]) out.push_back(Atomize(x));
            return out;
        }
        case kStringLength:
            arity(0, 1);
            return One(
                Item::Integer(Decimal::FromInt(static_cast<long long>(Length(view_arg(0))))));
        case kUpperCase:
        case kLowerCase: {
            arity(1, 1);
            std::string_view text = view_arg(0);
            if (std::all_of(text.begin(), text.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
                std::string out(text);
                for (char& c : out) c = static_cast<char>(CaseMap(c, a.op == kUpperCase));
                return One(Item::String(std::move(out)));
            }
            std::u32string s = Decode(text);
            for (auto& c : s) c = CaseMap(c, a.op == kUpperCase);
            return One(Item::String(Encode(s)));
        }
        case kConcat: {
            if (a.kids.size() < 2) throw Error("XPST0017: concat with fewer than two arguments");
            std::string out;
            for (auto& s : args) out += Str(s);
            return One(Item::String(out));
        }
        case kContains: {
            arity(2, 3);
            std::string_view text = view_arg(0), part = view_arg(1);
            // " code " in a list of codes: looked up instead of searched
            if (a.codes && part.size() > 2 && part.front() == ' ' && part.back() == ' ' &&
                part.substr(1, part.size() - 2).find(' ') == std::string_view::npos)
                return B(a.codes->count(std::string(part.substr(1, part.size() - 2))) > 0);
            return B(text.find(part) != std::string_view::npos);
        }
        case kStartsWith:
            arity(2, 3);
            {
                std::string_view s = view_arg(0), p = view_arg(1);
                return B(s.substr(0, p.size()) == p);
            }
        case kEndsWith:
            arity(2, 3);
            {
                std::string_view s = view_arg(0), p = view_arg(1);
                return B(s.size() >= p.size() && s.substr(s.size() - p.size()) == p);
            }
        case kSubstringBefore:
        case kSubstringAfter: {
            arity(2, 3);
            std::string s = str_arg(0), p = str_arg(1);
            size_t at = s.find(p);
            if (at == std::string::npos) return One(Item::String(""));
            return One(
                Item::String(a.op == kSubstringBefore ? s.substr(0, at) : s.substr(at + p.size())));
        }
        case kSubstring: {
            arity(2, 3);
            std::u32string s = Decode(str_arg(0));
            auto rnd = [](double d) { return std::floor(d + 0.5); };
            auto st = num_arg(1);
            if (!st) throw Error("XPTY0004: substring without a start");
            double start = rnd(ToDouble(*st));
            double end = INFINITY;
            if (args.size() > 2) {
                auto ln = num_arg(2);
                if (!ln) throw Error("XPTY0004: substring without a length");
                end = start + rnd(ToDouble(*ln));
            }
            std::u32string out;
            for (size_t p = 1; p <= s.size(); ++p)
                if (double(p) >= start && double(p) < end) out.push_back(s[p - 1]);
            return One(Item::String(Encode(out)));
        }
        case kTranslate: {
            arity(3, 3);
            std::u32string s = Decode(str_arg(0)), from = Decode(str_arg(1)),
                           to = Decode(str_arg(2));
            std::u32string out;
            for (char32_t c : s) {
                size_t at = from.find(c);
                if (at == std::u32string::npos)
                    out.push_back(c);
                else if (at < to.size())
                    out.push_back(to[at]);
            }
            return One(Item::String(Encode(out)));
        }
        case kStringToCodepoints: {
            arity(1, 1);
            Sequence out;
            for (char32_t c : Decode(str_arg(0))) out.push_back(Item::Integer(Decimal::FromInt(c)));
            return out;
        }
        case kCodepointsToString: {
            arity(1, 1);
            std::string out;
            for (auto& x : args[0])
                Encode(char32_t(std::atoll(CastTo(x, "xs:integer").number.Text().c_str())), out);
            return One(Item::String(out));
        }
        case kStringJoin: {
            arity(1, 2);
            std::string sep = args.size() > 1 ? Str(args[1]) : "", out;
            for (size_t i = 0; i < args[0].size(); ++i) {
                if (i) out += sep;
                out += StringValue(args[0][i]);
            }
            return One(Item::String(out));
        }
        case kMatches: {
            arity(2, 3);
            std::string s = str_arg(0);
            const std::regex& re = Regex(str_arg(1), args.size() > 2 ? str_arg(2) : "");
            return B(std::regex_search(s, re));
        }
        case kReplace: {
            arity(3, 4);
            std::string s = str_arg(0);
            const std::regex& re = Regex(str_arg(1), args.size() > 3 ? str_arg(3) : "");
            return One(Item::String(std::regex_replace(s, re, XPathReplacement(str_arg(2)))));
        }
        case kTokenize: {
            arity(2, 3);
            std::string s = str_arg(0);
            Sequence out;
            if (s.empty()) return out;
            const std::regex& re = Regex(str_arg(1), args.size() > 2 ? str_arg(2) : "");
            size_t at = 0;
            for (std::sregex_iterator it(s.begin(), s.end(), re), end; it != end; ++it) {
                if (it->length(0) == 0)
                    throw Error("FORX0003: tokenize by a pattern that matches nothing");
                out.push_back(Item::String(s.substr(at, it->position(0) - at)));
                at = it->position(0) + it->length(0);
            }
            out.push_back(Item::String(s.substr(at)));
            return out;
        }
        case kName:
        case kLocalName:
        case kNamespaceUri: {
            arity(0, 1);
            auto n = node_arg(0);
            if (!n || (n->kind != Node::kElement && n->kind != Node::kAttribute))
                return One(Item::String(""));
            if (n->kind == Node::kElement) {
                const xml::Element* e = n->element;
                if (a.op == kNamespaceUri) return One(Item::String(e->ns));
                if (a.op == kLocalName || e->prefix.empty()) return One(Item::String(e->local));
                return One(Item::String(e->prefix + ":" + e->local));
            }
            const auto& at = n->element->attributes[n->attribute];
            return One(Item::String(a.op == kNamespaceUri ? at.ns : at.local));
        }
        case kRoot: return One(Item::Of(Node{}));
        case kDocumentUri: return {};
        case kNumber: {
            arity(0, 1);
            if (args.empty()) return One(Item::Double(ToDouble(ContextItem(f))));
            if (args[0].empty()) return One(Item::Double(NAN));
            return One(Item::Double(ToDouble(Atomize(args[0][0]))));
        }
        case kToDecimal:
        case kToInteger:
        case kToDate:
        case kToString:
        case kToDouble:
        case kToBoolean: {
            arity(1, 1);
            if (args[0].empty()) return {};
            if (args[0].size() > 1) throw Error("XPTY0004: " + a.name + " of a sequence");
            return One(CastTo(args[0][0], a.name));
        }
        case kAbs:
        case kFloor:
        case kCeiling:
        case kRound:
        case kRoundHalfEven: {
            arity(1, 2);
            auto v = num_arg(0);
            if (!v) return {};
            Item n = *v;
            if (n.type == Type::kDouble) {
                double d = n.dbl;
                switch (a.op) {
                    case kAbs: d = std::fabs(d); break;
                    case kFloor: d = std::floor(d); break;
                    case kCeiling: d = std::ceil(d); break;
                    case kRound: {
                        double scale = args.size() > 1 ? std::pow(10.0, ToDouble(*num_arg(1))) : 1;
                        d = std::floor(d * scale + 0.5) / scale;
                        break;
                    }
                    default: {
                        double scale = args.size() > 1 ? std::pow(10.0, ToDouble(*num_arg(1))) : 1;
                        d = std::nearbyint(d * scale) / scale;
                    }
                }
                return One(Item::Double(d));
            }
            Decimal d = n.number;
            int places = 0;
            if (args.size() > 1)
                places = std::atoi(CastTo(*num_arg(1), "xs:integer").number.Text().c_str());
            Decimal scale = Decimal::FromInt(1);
            for (int i = 0; i < std::abs(places); ++i) scale = scale * Decimal::FromInt(10);
            Decimal scaled = places >= 0 ? d * scale : d.Divide(scale, 40);
            switch (a.op) {
                case kAbs: d = d.Negative() ? -d : d; break;
                case kFloor: d = Floor(d); break;
                case kCeiling: d = -Floor(-d); break;
                case kRound:
                case kRoundHalfEven: {
                    Decimal half = *Decimal::Parse("0.5");
                    Decimal r;
                    if (a.op == kRound) {
                        r = Floor(scaled + half);
                    } else {
                        Decimal fl = Floor(scaled);
                        int c = (scaled - fl).Compare(half);
                        if (c < 0)
                            r = fl;
                        else if (c > 0)
                            r = fl + Decimal::FromInt(1);
                        else {
                            Decimal two = Decimal::FromInt(2);
                            bool even = (fl.Divide(two, 1) * two) == fl;
                            r = even ? fl : fl + Decimal::FromInt(1);
                        }
                    }
                    d = places >= 0 ? r.Divide(scale, places) : r * scale;
                    break;
                }
            }
            return One(n.type == Type::kInteger ? Item::Integer(d) : Item::Dec(d));
        }
        case kSum:
        case kAvg:
        case kMin:
        case kMax: {
            arity(1, 2);
            if (args[0].empty()) {
                if (a.op == kSum) return args.size() > 1 ? args[1] : One(Item::Integer(Decimal()));
                return {};
            }
            if (a.op == kMin || a.op == kMax) {
                Item best = Atomize(args[0][0]);
                if (best.type == Type::kUntyped) best = Item::Double(ParseDouble(best.text));
                for (size_t i = 1; i < args[0].size(); ++i) {
                    Item x = Atomize(args[0][i]);
                    if (x.type == Type::kUntyped) x = Item::Double(ParseDouble(x.text));
                    bool unordered;
                    int c = Compare(x, best, false, &unordered);
                    if (unordered) return One(Item::Double(NAN));
                    if ((a.op == kMin && c < 0) || (a.op == kMax && c > 0)) best = x;
                }
                return One(best);
            }
            Item total = Numeric(args[0][0]);
            for (size_t i = 1; i < args[0].size(); ++i) total = ArithOp(kAdd, total, args[0][i]);
            if (a.op == kAvg)
                total = ArithOp(
                    kDiv, total,
                    Item::Integer(Decimal::FromInt(static_cast<long long>(args[0].size()))));
            return One(total);
        }
        case kReverse: arity(1, 1); return Sequence(args[0].rbegin(), args[0].rend());
        case kSubsequence: {
            arity(2, 3);
            double start = std::floor(ToDouble(*num_arg(1)) + 0.5);
            double end =
                args.size() > 2 ? start + std::floor(ToDouble(*num_arg(2)) + 0.5) : INFINITY;
            Sequence out;
            for (size_t p = 1; p <= args[0].size(); ++p)
                if (double(p) >= start && double(p) < end) out.push_back(args[0][p - 1]);
            return out;
        }
        case kLast: return One(Item::Integer(Decimal::FromInt(static_cast<long long>(f.size))));
        case kPosition:
            return One(Item::Integer(Decimal::FromInt(static_cast<long long>(f.position))));
        case kDistinctValues: {
            arity(1, 2);
            Sequence out;
            for (auto& x0 : args[0]) {
                Item x = Atomize(x0);
                if (x.type == Type::kUntyped) x.type = Type::kString;
                bool dup = std::any_of(out.begin(), out.end(), [&](const Item& y) {
                    try {
                        bool unordered;
                        return Compare(x, y, false, &unordered) == 0 && !unordered;
                    } catch (const Error&) {
                        return false;
                    }
                });
                if (!dup) out.push_back(x);
            }
            return out;
        }
        case kIndexOf: {
            arity(2, 3);
            Sequence out;
            if (args[1].empty()) return out;
            Item key = Atomize(args[1][0]);
            for (size_t i = 0; i < args[0].size(); ++i) {
                try {
                    bool unordered;
                    if (Compare(Atomize(args[0][i]), key, false, &unordered) == 0 && !unordered)
                        out.push_back(
                            Item::Integer(Decimal::FromInt(static_cast<long long>(i + 1))));
                } catch (const Error&) {
                }
            }
            return out;
        }
        case kCurrentDate: {
            std::time_t t = std::time(nullptr);
            std::tm tm{};
#ifdef _WIN32
            gmtime_s(&tm, &t);
#else
            gmtime_r(&t, &tm);
#endif
            char buf[64];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday);
            return One(Item::String(buf, Type::kDate));
        }
    }
    throw Error("XPST0017: unknown function " + a.name);
}

// Match patterns: the node must satisfy the last step and its ancestors the steps before.
bool Evaluator::MatchStep(const Ast& step, const Node& n) {
    if (step.kind != K::kStep) {
        // a function or filter as a pattern step: the node must be among its results, which
        // are the document's alone where the step reads no context (kept with its paths)
        auto among = [&](const Sequence& r) {
            return std::any_of(r.begin(), r.end(),
                               [&](const Item& x) { return x.type == Type::kNode && x.node == n; });
        };
        if (env_.document_paths && ContextFree(step)) {
            auto it = env_.document_paths->find(&step);
            if (it == env_.document_paths->end())
                it = env_.document_paths->emplace(&step, Eval(step, Focus{nullptr, 0, 0})).first;
            return among(it->second);
        }
        Item ctx = Item::Of(n);
        return among(Eval(step, Focus{&ctx, 1, 1}));
    }
    if (step.op != kChild && step.op != kAttributeAxis)
        throw Error("XTSE0340: pattern with axis other than child or attribute");
    if (!Accept(step, n)) return false;
    if (step.preds.empty() || names_only_) return true;
    bool positional = step.any_positional;
    if (!positional) {
        Item ctx = Item::Of(n);
        for (const P& p : step.preds)
            if (!Boolean(*p, Focus{&ctx, 1, 1})) return false;
        return true;
    }
    auto parent = Parent(n);
    if (!parent) return false;
    Sequence siblings = Step(step, *parent, false);
    return std::any_of(siblings.begin(), siblings.end(),
                       [&](const Item& x) { return x.node == n; });
}

bool Evaluator::MatchSteps(const Ast& path, size_t i, const Node& n) {
    if (!MatchStep(*path.kids[i], n)) return false;
    auto parent = Parent(n);
    if (i == 0) {
        if (path.root == 1) return parent && parent->kind == Node::kDocument;
        return true;
    }
    if (!path.deep[i]) return parent && MatchSteps(path, i - 1, *parent);
    for (auto p = parent; p; p = Parent(*p))
        if (MatchSteps(path, i - 1, *p)) return true;
    return false;
}

bool Evaluator::MatchPattern(const Ast& a, const Node& n) {
    switch (a.kind) {
        case K::kUnion: return MatchPattern(*a.kids[0], n) || MatchPattern(*a.kids[1], n);
        case K::kPath:
            if (a.kids.empty()) return n.kind == Node::kDocument;
            return MatchSteps(a, a.kids.size() - 1, n);
        default: return MatchStep(a, n);  // a single step
    }
}

}  // namespace

bool EffectiveBoolean(const Sequence& s) {
    return EffectiveBooleanImpl(s);
}

std::string StringOf(const Sequence& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i) out += ' ';
        out += StringValue(s[i]);
    }
    return out;
}

Sequence Evaluate(const Expression& e, const Environment& env, const Item& context) {
    Evaluator ev(env);
    return ev.Eval(*e.tree(), Focus{&context, 1, 1});
}

bool EvaluateBoolean(const Expression& e, const Environment& env, const Item& context) {
    Evaluator ev(env);
    return ev.Boolean(*e.tree(), Focus{&context, 1, 1});
}

namespace {
bool CollectNames(const Ast& a, std::vector<std::string>& names) {
    switch (a.kind) {
        case K::kUnion: return CollectNames(*a.kids[0], names) && CollectNames(*a.kids[1], names);
        case K::kPath: return !a.kids.empty() && CollectNames(*a.kids.back(), names);
        case K::kFilter: return CollectNames(*a.kids[0], names);  // it keeps some of those
        case K::kStep:
            if (a.test != kNameTest || a.op == kAttributeAxis) return false;
            names.push_back(a.local);
            return true;
        default: return false;
    }
}
}  // namespace

namespace {
bool NameOnly(const Ast& a) {
    switch (a.kind) {
        case K::kLiteral: return true;
        case K::kAnd:
        case K::kOr:
        case K::kGeneral:
        case K::kValue: break;
        case K::kStep: return a.op == kSelf && a.preds.empty();
        case K::kCall:
            if ((a.op == kName || a.op == kLocalName || a.op == kNamespaceUri) && a.kids.empty())
                return true;
            if (a.op != kEndsWith && a.op != kStartsWith && a.op != kContains && a.op != kNot &&
                a.op != kTrue && a.op != kFalse && a.op != kConcat && a.op != kUpperCase &&
                a.op != kLowerCase)
                return false;
            break;
        default: return false;
    }
    for (auto& k : a.kids)
        if (!NameOnly(*k)) return false;
    return true;
}
bool StepNameOnly(const Ast& s) {
    if (s.kind != K::kStep || s.op != kChild) return false;
    for (auto& p : s.preds)
        if (!NameOnly(*p)) return false;
    return true;
}
}  // namespace

bool PatternDependsOnNameOnly(const Expression& pattern) {
    std::function<bool(const Ast&)> check = [&](const Ast& a) {
        if (a.kind == K::kUnion) return check(*a.kids[0]) && check(*a.kids[1]);
        if (a.kind == K::kPath)
            return a.root == 2 && a.kids.size() == 1 && StepNameOnly(*a.kids[0]);
        return StepNameOnly(a);
    };
    return pattern && check(*pattern.tree());
}

namespace {
bool AncestrySteps(const Expression& pattern, bool predicates) {
    auto by_name = [&](const Ast& s) {
        return s.kind == K::kStep && s.op == kChild && (predicates || s.preds.empty()) &&
               (s.test == kNameTest || s.test == kAnyName || s.test == kNsAny || s.test == kAnyNs ||
                s.test == kElementTest);
    };
    std::function<bool(const Ast&)> check = [&](const Ast& a) {
        if (a.kind == K::kUnion) return check(*a.kids[0]) && check(*a.kids[1]);
        if (a.kind != K::kPath) return by_name(a);
        if (a.kids.empty()) return false;
        for (const P& k : a.kids)
            if (!by_name(*k)) return false;
        return true;
    };
    return pattern && check(*pattern.tree());
}
}  // namespace

bool PatternDependsOnAncestryOnly(const Expression& pattern) {
    return AncestrySteps(pattern, false);
}

bool PatternHasAncestrySkeleton(const Expression& pattern) {
    return AncestrySteps(pattern, true);
}

bool MatchesSkeleton(const Expression& pattern, const Environment& env, const Node& node) {
    Evaluator ev(env);
    ev.names_only_ = true;
    return ev.MatchPattern(*pattern.tree(), node);
}

namespace {
// The conjuncts of a predicate that depend on the node's name alone hold for n.
bool NamePartsHold(Evaluator& ev, const Ast& predicate, const Item& n) {
    if (predicate.kind == K::kAnd)
        return NamePartsHold(ev, *predicate.kids[0], n) && NamePartsHold(ev, *predicate.kids[1], n);
    return !NameOnly(predicate) || ev.Boolean(predicate, Focus{&n, 1, 1});
}
bool MayMatch(Evaluator& ev, const Ast& a, const Node& n) {
    switch (a.kind) {
        case K::kUnion: return MayMatch(ev, *a.kids[0], n) || MayMatch(ev, *a.kids[1], n);
        case K::kPath: return a.kids.empty() || MayMatch(ev, *a.kids.back(), n);
        case K::kStep: {
            if (a.op != kChild || n.kind != Node::kElement) return true;
            const xml::Element& e = *n.element;
            switch (a.test) {
                case kNameTest:
                    if (e.local != a.local || e.ns != a.ns) return false;
                    break;
                case kNsAny:
                    if (e.ns != a.ns) return false;
                    break;
                case kAnyNs:
                    if (e.local != a.local) return false;
                    break;
                case kAnyName:
                case kElementTest: break;
                default: return true;
            }
            if (a.any_positional) return true;
            const Item item = Item::Of(n);
            for (const P& p : a.preds)
                if (!NamePartsHold(ev, *p, item)) return false;
            return true;
        }
        default: return true;
    }
}
}  // namespace

namespace {
// Names a path needs in the document to select anything: those of its steps up to the first
// with a predicate (a predicate there is never evaluated when an earlier name is missing, so
// leaving the path out cannot hide an error).
void PathNames(const Ast& a, std::vector<std::pair<std::string, std::string>>& names) {
    auto step = [&](const Ast& s) {
        if (s.kind != K::kStep) return false;
        if (s.test == kNameTest) names.emplace_back(s.ns, s.local);
        return s.preds.empty();
    };
    if (a.kind == K::kStep) {
        step(a);
        return;
    }
    for (const P& k : a.kids)
        if (!step(*k)) return;
}
bool SelectsNodes(const Ast& a) {
    return a.kind == K::kStep ||
           (a.kind == K::kPath && !a.kids.empty() && a.kids.back()->kind == K::kStep);
}
void Needs(const Ast& a, std::vector<std::pair<std::string, std::string>>& names) {
    switch (a.kind) {
        case K::kStep:
        case K::kPath:
            if (SelectsNodes(a)) PathNames(a, names);
            return;
        case K::kAnd:  // the left is evaluated first: the right's names could hide its error
            Needs(*a.kids[0], names);
            return;
        case K::kGeneral:  // a path against a literal is false while the path selects nothing
            for (int side = 0; side < 2; ++side)
                if (a.kids[1 - side]->kind == K::kLiteral && SelectsNodes(*a.kids[side]))
                    PathNames(*a.kids[side], names);
            return;
        case K::kCall:
            if (a.op == kExists && a.kids.size() == 1 && SelectsNodes(*a.kids[0]))
                PathNames(*a.kids[0], names);
            if (a.op == kNot && a.kids.size() == 1 && a.kids[0]->kind == K::kCall &&
                a.kids[0]->op == kNot && a.kids[0]->kids.size() == 1)
                Needs(*a.kids[0]->kids[0], names);
            return;
        default: return;
    }
}
}  // namespace

std::vector<std::pair<std::string, std::string>> NamesNeeded(const Expression& e) {
    std::vector<std::pair<std::string, std::string>> names;
    if (e) Needs(*e.tree(), names);
    return names;
}

bool PatternMayMatchName(const Expression& pattern, const Environment& env, const Node& node) {
    Evaluator ev(env);
    return !pattern || MayMatch(ev, *pattern.tree(), node);
}

bool PatternLocalNames(const Expression& pattern, std::vector<std::string>& names) {
    names.clear();
    return pattern && CollectNames(*pattern.tree(), names);
}

bool Matches(const Expression& pattern, const Environment& env, const Node& node) {
    Evaluator ev(env);
    return ev.MatchPattern(*pattern.tree(), node);
}

Sequence Convert(Sequence value, std::string_view type) {
    if (type.empty()) return value;
    if (!type.empty() && (type.back() == '?' || type.back() == '*' || type.back() == '+'))
        type.remove_suffix(1);
    if (type.substr(0, 3) != "xs:") return value;
    for (Item& i : value) {
        if (i.type != Type::kNode) {  // a value of the declared type stays as it is, uncopied
            const Type t = i.type;
            if ((type == "xs:decimal" && (t == Type::kInteger || t == Type::kDecimal)) ||
                (type == "xs:integer" && t == Type::kInteger) ||
                (type == "xs:string" && t == Type::kString) ||
                (type == "xs:boolean" && t == Type::kBoolean))
                continue;
        }
        Item a = Atomize(i);
        bool keep =
            (type == "xs:decimal" && (a.type == Type::kInteger || a.type == Type::kDecimal)) ||
            (type == "xs:integer" && a.type == Type::kInteger) ||
            (type == "xs:string" && a.type == Type::kString) ||
            (type == "xs:boolean" && a.type == Type::kBoolean);
        i = keep ? a : CastTo(a, type);
    }
    return value;
}

}  // namespace vexo::einvoice::xpath
