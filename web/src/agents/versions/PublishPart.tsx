// Publishing the agent's settings as its next version, past the evaluation gate only for the
// owner and only with a reason.
import { useState } from "react";
import type { Member } from "../../lib/api/types";
import { useWorkspace } from "../../lib/live";
import { Banner, Button, Field, TextInput } from "../../ui";
import { useConfigsClient, type Evaluation, type VersionsAnswer } from "../clients/configs";
import { useAction } from "../useAction";
import { changedLine, publishState } from "./publish";

interface PublishPartProps {
  agent: Member;
  versions: VersionsAnswer | null;
  evaluation: Evaluation | null;
  owner: boolean;
  onPublished(): void;
}

export function PublishPart({ agent, versions, evaluation, owner, onPublished }: PublishPartProps) {
  const ws = useWorkspace();
  const client = useConfigsClient();
  const { busy, run } = useAction();
  const [summary, setSummary] = useState("");
  const [override, setOverride] = useState("");
  const state = publishState({ versions, evaluation, owner, summary, override });
  const next = (versions?.versions[0]?.version ?? 0) + 1;

  const publish = async () => {
    const published = await run(
      "publish",
      () => client.publish(agent.id, state.body),
      (v) => `Published version ${v?.version ?? next}`,
    );
    if (published === undefined) return;
    setSummary("");
    setOverride("");
    // Its mark reads the new number at once; the server's update follows.
    const version = published?.version ?? next;
    const latest = ws.member(agent.id) ?? agent;
    ws.upsertMember({ ...latest, agent: { ...latest.agent, configVersion: version } });
    onPublished();
  };

  return (
    <section className="pm-versions__part" aria-labelledby="pm-versions-publish">
      <h4 className="pm-versions__title" id="pm-versions-publish">
        Publish
      </h4>
      <p className="pm-admin-lead" role="status">
        {changedLine(versions)}
      </p>
      <form
        className="pm-versions__form"
        onSubmit={(e) => {
          e.preventDefault();
          if (state.enabled && !busy) void publish();
        }}
      >
        <TextInput
          aria-label="What changed, for whoever uses it"
          placeholder="What changed, for whoever uses it"
          value={summary}
          onChange={(e) => setSummary(e.target.value)}
        />
        {state.blocked && (
          <Banner tone="warning" icon="triangle-alert">
            {state.blocked}
          </Banner>
        )}
        {state.offersOverride && (
          <Field label="Or publish anyway: say why (kept with the version)">
            <TextInput value={override} onChange={(e) => setOverride(e.target.value)} />
          </Field>
        )}
        <div className="pm-versions__actions">
          <Button type="submit" disabled={!state.enabled || busy !== null}>
            {state.label}
          </Button>
        </div>
      </form>
    </section>
  );
}
