// Replies of one kind of request may arrive in any order; only the newest request's reply is
// current. A local change also outdates the replies still on their way, since they were read
// before it.

export interface Latest {
  /** Starts a request (or records a local change); answers its ticket. */
  next(): number;
  /** True while nothing newer started after `ticket`. */
  isCurrent(ticket: number): boolean;
}

export function latestOnly(): Latest {
  let newest = 0;
  return {
    next: () => ++newest,
    isCurrent: (ticket) => ticket === newest,
  };
}
