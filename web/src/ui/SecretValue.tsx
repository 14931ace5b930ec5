// A secret the server made, shown this once: the value, selectable as a whole, with "Copy".
import { Button } from "./Button";
import { useCopyFeedback } from "./copyFeedback";
import { COPIED_MS } from "./TerminalBlock";

export function SecretValue({ secret }: { secret: string }) {
  const { copied, copy } = useCopyFeedback(COPIED_MS);
  return (
    <div className="pm-secret-value">
      <code data-secret="">{secret}</code>
      <Button
        size="sm"
        variant="secondary"
        icon={copied ? "check" : "copy"}
        onClick={() => void copy(secret)}
      >
        {copied ? "Copied" : "Copy"}
      </Button>
    </div>
  );
}
