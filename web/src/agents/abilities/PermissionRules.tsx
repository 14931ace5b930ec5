// "Always allowed": the rules an agent may use without asking, folded when they come from its
// groups or template, with adding, removing and the common tools' presets.
import { useEffect, useState, type FormEvent } from "react";
import type { CommandGroup } from "../../lib/api/client";
import { shortDayLabel, toDate } from "../../lib/dates";
import { firstName, useWorkspace } from "../../lib/live";
import { Button, Field, TextInput } from "../../ui";
import { useToolsClient, type CliPreset } from "../clients/tools";
import { useAction } from "../useAction";
import {
  foldRules,
  foldedLine,
  missingRules,
  ruleOrigin,
  ruleRefusal,
  sourceLabel,
  type PermissionRule,
} from "./rules";
import "../admin/admin.css";

export interface PermissionRulesProps {
  agentId: string;
  agentName: string;
  /** The saved template and groups: the list is fetched again when they change. */
  savedTemplate: string;
  savedGroups: readonly string[];
  groups: readonly CommandGroup[];
}

const asRules = (answer: unknown): PermissionRule[] =>
  Array.isArray(answer) ? (answer as PermissionRule[]) : [];

export function PermissionRules({
  agentId,
  agentName,
  savedTemplate,
  savedGroups,
  groups,
}: PermissionRulesProps) {
  const ws = useWorkspace();
  const { api } = ws;
  const tools = useToolsClient();
  const action = useAction();
  const [rules, setRules] = useState<PermissionRule[] | null>(null);
  const [presets, setPresets] = useState<CliPreset[]>([]);
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [refusal, setRefusal] = useState<string | null>(null);
  const origin = JSON.stringify([savedTemplate, savedGroups]);

  useEffect(() => {
    let live = true;
    setRules(null);
    api.permissionRules<unknown>(agentId).then(
      (answer) => live && setRules(asRules(answer)),
      () => live && setRules([]),
    );
    return () => {
      live = false;
    };
  }, [api, agentId, origin]);

  useEffect(() => {
    let live = true;
    tools.catalog().then(
      (catalog) => live && setPresets(Array.isArray(catalog?.cliPresets) ? catalog.cliPresets : []),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [tools]);

  if (!rules) return <p className="pm-abilities__loading">Loading…</p>;

  const fold = foldRules(rules, groups);

  const add = async (event: FormEvent) => {
    event.preventDefault();
    const rule = typed.trim();
    if (!rule) return;
    // A rule that could match any command is refused here and never reaches the server.
    const why = ruleRefusal(rule);
    if (why) {
      setRefusal(why);
      return;
    }
    const answer = await action.run("add", () => api.addPermissionRule<unknown>(agentId, { rule }));
    if (answer === undefined) return;
    setRules(asRules(answer));
    setTyped("");
  };

  const remove = async (rule: PermissionRule) => {
    const answer = await action.run(
      `remove:${rule.id}`,
      () => api.removePermissionRule<unknown>(agentId, rule.id),
      `${agentName} asks before ${rule.rule} again`,
    );
    if (answer !== undefined) setRules(asRules(answer));
  };

  const addPreset = (preset: CliPreset) =>
    action.run(
      `preset:${preset.id}`,
      async () => {
        // One after another: each answer is the whole list, so a later one includes the earlier.
        let answer: unknown = rules;
        for (const rule of missingRules(preset.rules, rules)) {
          answer = await api.addPermissionRule<unknown>(agentId, { rule });
          setRules(asRules(answer));
        }
        return answer;
      },
      `${agentName} runs ${preset.label} without asking`,
    );

  const offered = presets.filter((p) => missingRules(p.rules, rules).length > 0);
  const nothing = !fold.folded.length && !fold.others.length;

  return (
    <div className="pm-rules">
      {nothing && (
        <p className="pm-admin-note">
          Nothing yet. Turn on a command group above, add a rule here, or use Always allow when{" "}
          {agentName} asks to do something, like Bash(git log:*).
        </p>
      )}
      {fold.folded.length > 0 && (
        <div className="pm-rules__folded">
          <div className="pm-rules__folded-line">
            <span>{foldedLine(fold)}</span>
            <Button variant="link" size="sm" aria-expanded={open} onClick={() => setOpen(!open)}>
              {open ? "Hide" : "Show"}
            </Button>
          </div>
          {open && (
            <ul className="pm-rules__list">
              {fold.folded.map((rule) => (
                <li key={rule.id} className="pm-rules__rule">
                  <code className="pm-rules__text">{rule.rule}</code>
                  <span className="pm-rules__meta">
                    {ruleOrigin(rule) === "template" ? "template" : "command group"}
                  </span>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
      {fold.others.length > 0 && (
        <ul className="pm-rules__list">
          {fold.others.map((rule) => {
            const by = rule.createdBy ? ws.member(rule.createdBy) : undefined;
            const at = rule.createdAt ? toDate(rule.createdAt) : null;
            return (
              <li key={rule.id} className="pm-rules__rule">
                <span className="pm-rules__body">
                  <code className="pm-rules__text">{rule.rule}</code>
                  <span className="pm-rules__meta">
                    {sourceLabel(rule)}
                    {by && ` · ${firstName(by.displayName)}`}
                    {at && ` · ${shortDayLabel(at)}`}
                  </span>
                </span>
                <Button
                  variant="ghost"
                  size="sm"
                  aria-label={`Remove ${rule.rule}`}
                  title={`Remove ${rule.rule}`}
                  disabled={action.busy === `remove:${rule.id}`}
                  onClick={() => void remove(rule)}
                >
                  Remove
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      <form className="pm-rules__add" onSubmit={(e) => void add(e)}>
        <Field label="Add a rule" error={refusal}>
          <div className="pm-rules__row">
            <TextInput
              mono
              value={typed}
              placeholder="Bash(npm run lint:*)"
              autoComplete="off"
              spellCheck={false}
              onChange={(e) => {
                setTyped(e.target.value);
                setRefusal(null);
              }}
            />
            <Button
              type="submit"
              variant="secondary"
              disabled={!typed.trim() || action.busy === "add"}
              aria-busy={action.busy === "add" || undefined}
            >
              Add
            </Button>
          </div>
        </Field>
      </form>
      {offered.length > 0 && (
        <div className="pm-rules__presets">
          <h5 className="pm-abilities__legend">Common tools</h5>
          <div className="pm-chips">
            {offered.map((preset) => (
              <button
                key={preset.id}
                type="button"
                className="pm-chip"
                title={preset.description}
                disabled={action.busy !== null}
                onClick={() => void addPreset(preset)}
              >
                {preset.label}
              </button>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
