// The XPath semantics the official rules lean on, where a plausible implementation goes wrong:
// exact decimals against binary doubles, general comparisons over sequences and untyped values,
// XML Schema regular expressions, code points rather than bytes, and the dynamic errors at which
// the official validator stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml_document.h"
#include "xpath.h"

namespace vexo::einvoice::xpath {
namespace {

struct Case {
    const char* expression;
    const char* expected;  // the result's items as strings, joined by "|"; "!CODE" for an error
};

const Case kCases[] = {
    // xs:decimal is exact, xs:double (number()) is not
    {"0.1 + 0.2", "0.3"},
    {"0 - 0.02", "-0.02"},
    {"0 < 0.02", "true"},
    {"xs:decimal('19.99') * 3", "59.97"},
    {"round(xs:decimal('1.005') * 100) div 100", "1.01"},
    {"number('1.005') * 100", "100.49999999999999"},
    {"number('0.1') + number('0.2') = 0.3", "false"},
    {"xs:decimal('1.10') = 1.1", "true"},
    {"5 div 2", "2.5"},
    {"10 idiv 3", "3"},
    {"-7 mod 3", "-1"},
    {"7 mod -3", "1"},
    {"xs:integer('370400440532013000131489') mod 97", "1"},  // an IBAN's check
    {"-22 mod 97", "-22"},
    {"xs:decimal('7.5') mod 2", "1.5"},
    {"999999999999999999 + 1", "1000000000000000000"},
    {"round(2.5)", "3"},
    {"round(-2.5)", "-2"},
    {"round-half-to-even(2.5)", "2"},
    {"round-half-to-even(xs:decimal('2.345'), 2)", "2.34"},
    {"sum(/r/a)", "19"},
    {"sum(/r/a) instance of xs:double", "true"},
    {"sum(for $a in /r/a return xs:decimal($a))", "19"},
    {"sum(())", "0"},
    {"1e7", "1.0E7"},
    {"number('abc')", "NaN"},
    {"number('abc') = number('abc')", "false"},
    // general comparisons: any pair; untyped against untyped is a string comparison
    {"(1, 2) = (2, 3)", "true"},
    {"(1, 2) != (1, 2)", "true"},
    {"() = ()", "false"},
    {"/r/a[1] > /r/a[2]", "false"},
    {"/r/a[1] > 9", "true"},
    {"/r/a = '9'", "true"},
    {"/r/@v = 1.50", "true"},
    {"'10' < '9'", "true"},
    {"every $x in () satisfies false()", "true"},
    {"some $x in (1, 2) satisfies $x > 1", "true"},
    {"for $x in (1, 2) return $x * 10", "10|20"},
    {"let $x := 3 return $x + 1", "4"},
    // paths, positions and axes
    {"count(//a)", "2"},
    {"/r/a[last()]", "9"},
    {"/r/a[. = '9']/preceding-sibling::a", "10"},
    {"string-join(reverse(/r/a), ',')", "9,10"},
    {"/r/a[1]/following::*/local-name()", "a|b"},
    {"count(/r/b/ancestor::*)", "1"},
    {"/r/b/text()", "Müller"},
    {"name(/r/*[3])", "b"},
    {"(/r/a | /r/b)[2]", "9"},
    {"//(b | a)", "10|9|Müller"},
    {"//(a[. = '9'] | b)", "9|Müller"},
    {"//(a | a)[. = '10']", "10"},
    // a union of child steps beginning a path, tested without its nodes
    {"boolean((q | r)/b)", "true"},
    {"boolean((q | x)/b)", "false"},
    {"(r | q)/a = '9'", "true"},
    {"count((r | r)/a)", "2"},
    {"count(/r/*[. = '9'])", "1"},
    {"for $x in ('9', '10') return /r/a[. = $x]", "9|10"},
    {"distinct-values((1, 1.0, '1'))", "1|1"},
    {"index-of(('a', 'b', 'a'), 'a')", "1|3"},
    // code points, not bytes
    {"string-length(/r/b)", "6"},
    {"substring(/r/b, 2, 3)", "üll"},
    {"translate('äb', 'ä', 'a')", "ab"},
    {"upper-case('müller')", "MÜLLER"},
    {"string-to-codepoints('Aü')", "65|252"},
    {"normalize-space('  a \n\t b  ')", "a b"},
    {"substring('12345', 1.5, 2.6)", "234"},
    // regular expressions as XML Schema writes them
    {"matches('DE12 3456', '^[A-Z]{2}[0-9]{2}\\s')", "true"},
    {"replace('a b\tc', '\\s', '')", "abc"},
    {"tokenize('a#b#c', '#')", "a|b|c"},
    {"matches('ab', '^\\i\\c$')", "true"},
    {"matches('1a', '^\\i')", "false"},
    {"matches('X', 'x', 'i')", "true"},
    // casts, and the dynamic errors at which Saxon stops the validation
    {"'2024-02-29' castable as xs:date", "true"},
    {"'2023-02-29' castable as xs:date", "false"},
    {"xs:date('2024-02-01') < xs:date('2024-10-01')", "true"},
    {"'12' castable as xs:integer", "true"},
    {"' 1.5 ' castable as xs:decimal", "true"},
    {"'1e3' castable as xs:decimal", "false"},
    {"xs:decimal('abc')", "!FORG0001"},
    {"xs:date('2024-02-30')", "!FORG0001"},
    {"1 div 0", "!FOAR0001"},
    {"normalize-space(/r/a)", "!XPTY0004"},
    {"if ((1, 2)) then 1 else 0", "!FORG0006"},
    {"$nothing", "!XPST0008"},
    {"1 +", "!XPST0003"},
    {"ram:x", "!XPST0081"},
};

TEST(XPath, EvaluatesAsTheOfficialRulesExpect) {
    auto parsed = xml::Parse("<r v='1.5'><a>10</a><a>9</a><b>Müller</b></r>");
    ASSERT_TRUE(parsed.document) << parsed.error;
    DocumentIndex index(*parsed.document);
    // once alone, once with the predicates' values kept across every expression as a rule set
    // keeps them
    std::vector<std::vector<int8_t>> predicate_values;
    for (bool kept : {false, true}) {
        Environment env;
        env.index = &index;
        if (kept) env.predicate_values = &predicate_values;
        const Item document = Item::Of(Node{});
        for (const Case& c : kCases) {
            std::string got;
            try {
                Expression e = Compile(c.expression, {{"xs", "http://www.w3.org/2001/XMLSchema"}});
                for (const Item& item : Evaluate(e, env, document))
                    got += (got.empty() ? "" : "|") + StringValue(item);
            } catch (const Error& error) {
                got = "!" + std::string(error.what()).substr(0, 8);
            }
            EXPECT_EQ(got, c.expected) << c.expression << (kept ? " (predicates kept)" : "");
        }
    }
}

// Two elements named a: one nested in s, one a child of the root.
struct TwoElementsNamedA {
    xml::ParseResult parsed = xml::Parse("<r><s><a k='1'/></s><a k='2'/></r>");
    DocumentIndex index{*parsed.document};
    Environment env = [this] {
        Environment e;
        e.index = &index;
        return e;
    }();
    const xml::Element* nested = parsed.document->Root()->children[0]->children[0];
    const xml::Element* top = parsed.document->Root()->children[1];
};

// A match pattern is read right to left: the node's own step, then its ancestors'.
TEST(XPath, MatchesPatternsAsXsltDoes) {
    TwoElementsNamedA doc;
    ASSERT_TRUE(doc.parsed.document);
    const Environment& env = doc.env;
    const xml::Element *nested = doc.nested, *top = doc.top;
    struct Pattern {
        const char* pattern;
        bool nested, top;
    } patterns[] = {
        {"a", true, true},          {"//a", true, true},     {"s/a", true, false},
        {"/r/a", false, true},      {"r//a", true, true},    {"a[@k = '2']", false, true},
        {"s/a | /r/a", true, true}, {"/a", false, false},    {"*[not(*)]", true, true},
        {"a[1]", true, true},       {"r/a[1]", false, true}, {"a[ancestor::s]", true, false},
    };
    for (const Pattern& p : patterns) {
        Expression e = Compile(p.pattern, {});
        EXPECT_EQ(Matches(e, env, {Node::kElement, nested, 0}), p.nested) << p.pattern;
        EXPECT_EQ(Matches(e, env, {Node::kElement, top, 0}), p.top) << p.pattern;
    }
}

// A pattern's skeleton (its steps by name, predicates left out) decides by the names of a node
// and its ancestors alone; where it does not match, the pattern cannot.
TEST(XPath, PatternSkeletonsGoByNamesAlone) {
    TwoElementsNamedA doc;
    ASSERT_TRUE(doc.parsed.document);
    const Environment& env = doc.env;
    const xml::Element *nested = doc.nested, *top = doc.top;
    struct Row {
        const char* pattern;
        bool by_names_alone, skeleton;
        bool nested, top;  // whether the skeleton matches
    } rows[] = {
        {"s/a", true, true, true, false},
        {"/r/a", true, true, false, true},
        {"a | s/a", true, true, true, true},
        {"s/a[@k = '2']", false, true, true, false},
        {"a[ancestor::s]", false, true, true, true},
        {"/r/*[not(*)]", false, true, false, true},
        {"(/r/a)[1]", false, false, false, false},
        {"a/@k", false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pattern);
        Expression e = Compile(r.pattern, {});
        EXPECT_EQ(PatternDependsOnAncestryOnly(e), r.by_names_alone);
        EXPECT_EQ(PatternHasAncestrySkeleton(e), r.skeleton);
        if (!r.skeleton) continue;
        for (const xml::Element* element : {nested, top}) {
            const Node node{Node::kElement, element, 0};
            const bool skeleton = MatchesSkeleton(e, env, node);
            EXPECT_EQ(skeleton, element == nested ? r.nested : r.top);
            EXPECT_TRUE(skeleton || !Matches(e, env, node));
            EXPECT_TRUE(!r.by_names_alone || Matches(e, env, node) == skeleton);
        }
    }
    std::vector<std::string> names;
    EXPECT_TRUE(PatternLocalNames(Compile("(/r/a | /r/s)[1]", {}), names));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "s"}));
}

}  // namespace
}  // namespace vexo::einvoice::xpath
