import "../premade/reporters/reporters.css";

/** What a stand-in can and can't do: fixed, whatever its settings. */
export const FIXED_ROWS: readonly { label: string; text: string }[] = [
  {
    label: "Seen by",
    text: "Only you. Nobody else can mention it, message it, or see it in a list",
  },
  {
    label: "Replies",
    text: 'Under your name with a "Stand-in for you" tag, never as you typing. Never to agents, once per message, at most 3 times in 30 minutes per conversation',
  },
  {
    label: "Knows",
    text: "The conversation it replies in, your status, your instructions for that time, and its own earlier replies there. Nothing from your other conversations",
  },
  {
    label: "Tools",
    text: "None: it can't read files, run commands, use the web or reach any MCP server. Claude Code, with nothing from your computer's setup",
  },
  {
    label: "Checked",
    text: "Every reply before it's posted: secrets and diffs are held back. You see everything it did",
  },
];

/** The stand-in's fixed access, as the reporter shows its own. */
export function FixedRows() {
  return (
    <dl className="pm-reporter-fixed">
      {FIXED_ROWS.map((row) => (
        <div key={row.label} className="pm-reporter-fixed__row">
          <dt>{row.label}</dt>
          <dd>{row.text}</dd>
        </div>
      ))}
    </dl>
  );
}
