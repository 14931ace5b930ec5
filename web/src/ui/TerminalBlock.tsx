import { Fragment } from "react";
import { Icon } from "./icons/Icon";
import { useCopyFeedback } from "./copyFeedback";

export const COPIED_MS = 1800;
export { COPY_FAILED_TEXT } from "./copyFeedback";

/** Splits a line into plain and secret parts; secrets sit between "[[" and "]]". */
export function terminalParts(line: string): { text: string; secret: boolean }[] {
  const parts: { text: string; secret: boolean }[] = [];
  const re = /\[\[(.*?)\]\]/g;
  let last = 0;
  for (let m = re.exec(line); m; m = re.exec(line)) {
    if (m.index > last) parts.push({ text: line.slice(last, m.index), secret: false });
    parts.push({ text: m[1]!, secret: true });
    last = m.index + m[0].length;
  }
  if (last < line.length) parts.push({ text: line.slice(last), secret: false });
  return parts;
}

const unbracket = (line: string) => line.replace(/\[\[(.*?)\]\]/g, "$1");

/**
 * The text a copy puts on the clipboard. A command continued over several lines with "\"
 * becomes one line (joined by single spaces, the backslashes dropped, so the shell reads one
 * command); separate commands stay on lines of their own, so pasting runs each in turn
 * rather than handing the next command to the first as arguments. A file keeps its lines.
 */
export function terminalCopyText(lines: readonly string[], file?: boolean): string {
  if (file) return lines.map(unbracket).join("\n");
  const commands: string[] = [];
  let continued = false;
  for (const raw of lines) {
    const line = unbracket(raw);
    const continues = /\\\s*$/.test(line);
    const text = line.replace(/\s*\\\s*$/, "").trim();
    if (continued && commands.length) {
      if (text) commands[commands.length - 1] = `${commands.at(-1)} ${text}`.trim();
    } else if (text || continues) {
      commands.push(text);
    }
    continued = continues;
  }
  return commands.filter((c) => c !== "").join("\n");
}

export interface TerminalBlockProps {
  lines: readonly string[];
  label?: string;
  /** Replaces the default clipboard write; returns whether it worked. */
  onCopy?: (text: string) => boolean | Promise<boolean>;
  /** Shows the lines as a file: every line plain, copied as it is. */
  file?: boolean;
}

export function TerminalBlock({ lines, label = "Terminal", onCopy, file }: TerminalBlockProps) {
  const { copied, copy } = useCopyFeedback(COPIED_MS, onCopy);
  return (
    <div className={`pm-terminal${file ? " pm-terminal--file" : ""}`}>
      <div className="pm-terminal__head">
        <span className="pm-terminal__label">{label}</span>
        <button
          type="button"
          className="pm-terminal__copy"
          onClick={() => void copy(terminalCopyText(lines, file))}
        >
          <Icon name={copied ? "check" : "copy"} size={14} />
          {copied ? "Copied" : "Copy"}
        </button>
      </div>
      <pre className="pm-terminal__body">
        {lines.map((line, i) => {
          const plain = file || (i > 0 && /\\\s*$/.test(lines[i - 1]!));
          return (
            <span
              key={i}
              className={`pm-terminal__line${plain ? " pm-terminal__line--plain" : ""}`}
              data-prompt={plain ? undefined : "$"}
            >
              {terminalParts(line).map((p, j) =>
                p.secret ? (
                  <span key={j} className="pm-terminal__secret">
                    {p.text}
                  </span>
                ) : (
                  <Fragment key={j}>{p.text}</Fragment>
                ),
              )}
            </span>
          );
        })}
      </pre>
    </div>
  );
}
