// Agent operations that keep this device's portrait choice and the server in step.
import {
  ensurePortraitChoice,
  isPortraitId,
  portraitScope,
  readPortraitChoice,
  writePortraitChoice,
  type PortraitId,
} from "../../ui/avatar/portraitChoice";
import type { Json, Member } from "./types";

export interface Appearance {
  portraitId: PortraitId;
  /** A data URL of the agent's own photo, uploaded with the next sync. */
  customPhoto?: string;
}

/** The plain operations the portrait logic runs on. */
export interface PortraitOps {
  server: string;
  workspaceId: string | null;
  postAgent(fields: Json): Promise<Member>;
  putPortrait(agentId: string, portraitId: string): Promise<Member>;
  uploadPhoto(agentId: string, picture: Blob): Promise<Member>;
  uploadProfilePhoto(agentId: string, picture: Blob): Promise<Member>;
}

export function portraitOperations(ops: PortraitOps) {
  const scope = ops.workspaceId ? portraitScope(ops.server, ops.workspaceId) : null;

  return {
    /** Creates an agent, remembering its portrait: the chosen one, the server's, or a random one. */
    async createAgent(fields: Json, appearance?: Appearance): Promise<Member> {
      const agent = await ops.postAgent(
        appearance ? { ...fields, portraitId: appearance.portraitId } : fields,
      );
      if (!scope) return agent;
      if (appearance) {
        writePortraitChoice(scope, agent.id, { ...appearance, pending: true, explicit: true });
      } else if (isPortraitId(agent.portraitId)) {
        writePortraitChoice(scope, agent.id, {
          portraitId: agent.portraitId,
          pending: !agent.photoUrl,
          explicit: false,
        });
      } else {
        ensurePortraitChoice(scope, agent.id);
      }
      return agent;
    },

    /** Chooses a portrait or photo for an agent; a photo goes up with the next sync. */
    async applyAgentAppearance(agent: Member, appearance: Appearance): Promise<Member> {
      if (scope) {
        writePortraitChoice(scope, agent.id, { ...appearance, pending: true, explicit: true });
      }
      if (appearance.customPhoto) return agent;
      try {
        const reply = await ops.putPortrait(agent.id, appearance.portraitId);
        if (scope && reply.photoUrl) {
          writePortraitChoice(scope, agent.id, { ...appearance, pending: false, explicit: true });
        }
        return reply;
      } catch {
        return agent;
      }
    },

    /** Sends this device's pending choice for an agent to the server. */
    async syncAgentAvatar(agent: Member): Promise<void> {
      if (!scope) return;
      const choice = readPortraitChoice(scope, agent.id);
      if (!choice?.pending) return;
      let reply: Member;
      if (choice.customPhoto) {
        const { dataUrlBlob } = await import("./uploadAgentAvatar");
        reply = await ops.uploadProfilePhoto(agent.id, dataUrlBlob(choice.customPhoto));
      } else if (agent.portraitId) {
        const id = choice.explicit ? choice.portraitId : agent.portraitId;
        reply = await ops.putPortrait(agent.id, id);
      } else {
        const { portraitPicture } = await import("./uploadAgentAvatar");
        reply = await ops.uploadPhoto(agent.id, await portraitPicture(choice.portraitId));
      }
      if (reply.photoUrl) writePortraitChoice(scope, agent.id, { ...choice, pending: false });
    },
  };
}
