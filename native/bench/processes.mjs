// The program's processes as /proc shows them: the tree below one process and its memory.

import { readFileSync, readdirSync } from "node:fs";

// Every process below `pid`, itself included, read from /proc.
export function processTree(pid) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "latin1");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // Gone meanwhile.
    }
  }
  const tree = [];
  const queue = [pid];
  while (queue.length) {
    const next = queue.shift();
    tree.push(next);
    queue.push(...(children.get(next) ?? []));
  }
  return tree;
}

/** Total proportional set size of the tree, in MB, with each process's share by name. */
export function treePss(pid) {
  let total = 0;
  const parts = {};
  for (const p of processTree(pid)) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, "latin1");
      const kb = Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
      const name = readFileSync(`/proc/${p}/comm`, "latin1").trim();
      total += kb;
      parts[name] = (parts[name] ?? 0) + kb;
    } catch {
      // Gone meanwhile.
    }
  }
  return { mb: total / 1024, parts };
}
