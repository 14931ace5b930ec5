// The template a purpose suggests, so "Fix bugs in our API" starts as a builder.

const RULES: readonly { template: string; words: RegExp }[] = [
  {
    template: "researcher",
    words: /research|explor|find|learn|analy|read|summar|watch|track/i,
  },
  // "ci" only as a word of its own: "decide" or "social" aren't about CI.
  { template: "repo_helper", words: /review|test|qa|repo|\bci\b|check/i },
  { template: "builder", words: /build|code|dev|engineer|fix|implement|write|front|back/i },
];

/** The template of the first rule the purpose matches, or null. */
export function suggestedTemplate(purpose: string): string | null {
  return RULES.find((rule) => rule.words.test(purpose))?.template ?? null;
}
