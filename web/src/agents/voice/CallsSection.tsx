// The agent's "Calls" section: whether it takes calls, its voice and how it talks on them.
import "./voice.css";
import { useEffect, useMemo, useState } from "react";
import { useLiveWorkspace, useWorkspace } from "../../lib/live";
import { Button, Choices, Field, TextArea, Toggle, useToast } from "../../ui";
import type { AgentSectionViewProps } from "../settings/sections";
import { createVoiceApi } from "./client";
import { VOICE_NAMES, type AgentVoice } from "./types";
import { useVoiceCalls } from "./VoiceCallProvider";

export const STYLE_MAX = 600;
const VOICE_OPTIONS = [
  { id: "", label: "Workspace's" },
  ...VOICE_NAMES.map((name) => ({ id: name, label: name })),
];

const same = (a: AgentVoice, b: AgentVoice) =>
  a.calls === b.calls && a.voice === b.voice && a.style === b.style;

export function CallsSection({ agentId }: AgentSectionViewProps) {
  const live = useLiveWorkspace();
  const ws = useWorkspace();
  const toast = useToast();
  // The chat's Call button follows what this section reads and saves.
  const note = useVoiceCalls()?.noteAgentCalls;
  const api = useMemo(() => createVoiceApi(live.api), [live.api]);
  const agent = ws.member(agentId)?.displayName || "This agent";
  const manages = ws.canManageAgent(agentId);
  const [saved, setSaved] = useState<AgentVoice | null>(null);
  const [draft, setDraft] = useState<AgentVoice | null>(null);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    let gone = false;
    api.agentVoice(agentId).then(
      (settings) => {
        if (gone) return;
        setSaved(settings);
        setDraft(settings);
        note?.(agentId, settings.calls);
      },
      (error: unknown) => {
        if (!gone)
          toast(error instanceof Error ? error.message : String(error), { tone: "danger" });
      },
    );
    return () => {
      gone = true;
    };
  }, [api, agentId, toast, note]);

  const save = () => {
    if (!draft) return;
    setSaving(true);
    api.saveAgentVoice(agentId, draft).then(
      (settings) => {
        setSaving(false);
        setSaved(settings);
        setDraft(settings);
        note?.(agentId, settings.calls);
        toast(`Saved how ${agent} sounds on calls.`);
      },
      (error: unknown) => {
        setSaving(false);
        toast(error instanceof Error ? error.message : String(error), { tone: "danger" });
      },
    );
  };

  return (
    <section className="pm-calls-section" aria-labelledby="pm-calls-title">
      <h2 id="pm-calls-title">Calls</h2>
      <p>
        People it&apos;s shared with can call {agent} from their private chat with it. Its voice
        talks; anything that needs real work goes to {agent} on its computer.
      </p>
      {!draft || !saved ? (
        <p role="status">Loading…</p>
      ) : (
        <>
          <Toggle
            label="Takes calls"
            detail={
              draft.calls
                ? "A Call button shows in private chats with it."
                : "Nobody can call it. Its chats stay as they are."
            }
            checked={draft.calls}
            disabled={!manages}
            onChange={(calls) => setDraft({ ...draft, calls })}
          />
          <Choices
            legend={
              <>
                Voice <span className="pm-field__hint">Default: the workspace&apos;s voice.</span>
              </>
            }
            className="pm-calls-section__voices"
            options={VOICE_OPTIONS.map((o) => ({ ...o, disabled: !manages || !draft.calls }))}
            value={draft.voice}
            onChange={(voice) => setDraft({ ...draft, voice })}
          />
          <Field
            label="How it talks on calls"
            hint="Optional, up to 600 characters. Its instructions and memories come along anyway."
          >
            <TextArea
              rows={3}
              maxLength={STYLE_MAX}
              placeholder="Warm and brief. Calls people by their first name, and says when it's handing something to its computer."
              value={draft.style}
              disabled={!manages || !draft.calls}
              onChange={(e) => setDraft({ ...draft, style: e.target.value })}
            />
          </Field>
          {manages ? (
            <div className="pm-calls-section__actions">
              <Button disabled={saving || same(draft, saved)} onClick={save}>
                {saving ? "Saving…" : "Save"}
              </Button>
              <Button
                variant="secondary"
                disabled={saving || same(draft, saved)}
                onClick={() => setDraft(saved)}
              >
                Discard
              </Button>
            </div>
          ) : (
            <p>Only whoever manages {agent} can change these.</p>
          )}
        </>
      )}
    </section>
  );
}
