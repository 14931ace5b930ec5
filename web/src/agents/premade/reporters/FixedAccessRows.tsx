import { firstName } from "../../../lib/live";
import { fixedAccess } from "./askers";
import "./reporters.css";

export interface FixedAccessRowsProps {
  /** The owner's name, for someone else's reporter; left out for the owner's own. */
  ownerName?: string;
}

/** What a reporter can and can't do: fixed, whatever its settings. */
export function FixedAccessRows({ ownerName }: FixedAccessRowsProps) {
  const rows = fixedAccess(ownerName ? firstName(ownerName) : undefined);
  return (
    <dl className="pm-reporter-fixed">
      {rows.map((row) => (
        <div key={row.label} className="pm-reporter-fixed__row">
          <dt>{row.label}</dt>
          <dd>{row.text}</dd>
        </div>
      ))}
    </dl>
  );
}
