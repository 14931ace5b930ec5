// The Overview as those who don't manage the agent see it.
import type { DraftValues } from "../draft";
import "../admin/admin.css";

export function OverviewFacts({
  values,
  owner,
  agent,
}: {
  values: DraftValues;
  /** Its owner's name, or null for an agent without one. */
  owner: string | null;
  agent: string;
}) {
  const starters = values.starters.filter((s) => s.trim());
  return (
    <div className="pm-overview__facts">
      <p className="pm-admin-note">
        Only {owner ?? "its owner"} and the people they let manage {agent} can change this.
      </p>
      <dl className="pm-overview__list">
        <div>
          <dt>Name</dt>
          <dd>{values.name}</dd>
        </div>
        <div>
          <dt>Handle</dt>
          <dd>@{values.handle}</dd>
        </div>
        {values.purpose && (
          <div>
            <dt>Purpose</dt>
            <dd>{values.purpose}</dd>
          </div>
        )}
        <div>
          <dt>Instructions</dt>
          <dd className="pm-overview__instructions">
            {values.instructions.trim() ? (
              values.instructions
            ) : (
              <span className="pm-overview__empty">No instructions yet.</span>
            )}
          </dd>
        </div>
        <div>
          <dt>Answers</dt>
          <dd>
            {values.verbose ? "Detailed: explains what it did" : "Brief: straight to the point"}
          </dd>
        </div>
        {starters.length > 0 && (
          <div>
            <dt>Suggested questions</dt>
            <dd>
              <ul className="pm-overview__questions">
                {starters.map((s, i) => (
                  <li key={i}>{s}</li>
                ))}
              </ul>
            </dd>
          </div>
        )}
      </dl>
    </div>
  );
}
