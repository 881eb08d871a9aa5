// Runs SQL as the signed-in user, the way PostgREST does: in one transaction, with the token's
// role and its claims set for that transaction only, so the tables' row-level rules and
// auth.uid() see the caller and nobody else.

/** Only roles of signed-in users; a token naming another role is refused before any SQL runs. */
const callerRoles = new Set(['authenticated']);

/**
 * Calls `work(client)` inside a transaction run as the caller of `claims`; commits when it
 * answers, rolls back when it throws. Answers what `work` answered.
 */
export async function asCaller(pool, claims, work) {
  if (!callerRoles.has(claims.role)) throw Object.assign(new Error(`no requests as role "${claims.role}"`), { status: 403 });
  const client = await pool.connect();
  let broken = false;
  try {
    await client.query('begin');
    await client.query("select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)", [
      claims.role,
      JSON.stringify(claims),
    ]);
    const answer = await work(client);
    await client.query('commit');
    return answer;
  } catch (error) {
    await client.query('rollback').catch(() => { broken = true; });
    throw error;
  } finally {
    // A connection whose rollback failed may still carry the caller's role: it is not reused.
    client.release(broken);
  }
}
