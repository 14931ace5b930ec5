// One agent's draft as a small store: the provider holds one per shown agent.
import type { Member } from "../../lib/api/types";
import { mapAgentError } from "../admin/errors";
import {
  dirtyFields,
  discardSection,
  draftValuesOf,
  errorsAfterSet,
  followSaved,
  rebaseSection,
  sameValue,
  saveBody,
} from "./rules";
import type { DraftErrors, DraftField, DraftSection, DraftValues } from "./types";

export interface DraftState {
  values: DraftValues;
  saved: DraftValues;
  errors: DraftErrors;
  saving: DraftSection | null;
}

/** What the draft needs from outside: the server, the store and the toast. */
export interface DraftDeps {
  update(agentId: string, body: Partial<DraftValues>): Promise<unknown>;
  upsert(member: Member): void;
  toast(text: string): void;
}

// The answer is the member; some servers wrap it.
function memberOf(answer: unknown): Member | null {
  const a = answer as { id?: unknown; member?: unknown } | null;
  if (a && typeof a.id === "string") return a as Member;
  const m = a?.member as { id?: unknown } | undefined;
  return m && typeof m.id === "string" ? (m as Member) : null;
}

export class DraftStore {
  private state: DraftState;
  private member: Member | undefined;
  private listeners = new Set<() => void>();

  constructor(
    readonly agentId: string,
    member: Member | undefined,
    public deps: DraftDeps,
  ) {
    this.member = member;
    const saved = draftValuesOf(member);
    this.state = { values: saved, saved, errors: {}, saving: null };
  }

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getState = (): DraftState => this.state;

  private commit(change: Partial<DraftState>) {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }

  /** The saved agent changed (a realtime update, another tab's save): untouched fields follow. */
  follow(member: Member | undefined) {
    if (member === this.member) return;
    this.member = member;
    if (!member) return;
    const saved = draftValuesOf(member);
    if (sameValue(saved, this.state.saved)) return;
    this.commit({ saved, values: followSaved(this.state.values, this.state.saved, saved) });
  }

  set = (fields: Partial<DraftValues>) => {
    this.commit({
      values: { ...this.state.values, ...fields },
      errors: errorsAfterSet(this.state.errors, Object.keys(fields)),
    });
  };

  dirty = (section: DraftSection): DraftField[] =>
    dirtyFields(this.state.values, this.state.saved, section);

  discard = (section: DraftSection) => {
    this.commit({
      values: discardSection(this.state.values, this.state.saved, section),
      errors: {},
    });
  };

  save = async (section: DraftSection): Promise<boolean> => {
    if (this.state.saving) return false;
    const sent = this.state.values;
    const planned = saveBody(sent, this.state.saved, section);
    if (!planned.ok) {
      this.commit({ errors: planned.errors });
      return false;
    }
    if (Object.keys(planned.body).length === 0) {
      // Nothing left to send (an emptied handle): the fields go back to what is saved.
      this.discard(section);
      return true;
    }
    this.commit({ saving: section, errors: {} });
    let answer: unknown;
    try {
      answer = await this.deps.update(this.agentId, planned.body);
    } catch (error) {
      this.commit({ saving: null, errors: mapAgentError(error) });
      return false;
    }
    const member = memberOf(answer);
    // Without the member in the answer, what was sent is what is saved now.
    const saved = member ? draftValuesOf(member) : { ...this.state.saved, ...planned.body };
    if (member) this.member = member;
    this.commit({
      saving: null,
      saved,
      values: rebaseSection(this.state.values, sent, this.state.saved, saved, section),
    });
    if (member) this.deps.upsert(member);
    this.deps.toast(`Saved ${saved.name}`);
    return true;
  };
}
